// INI line parsing: key values (blanks, tabs, cut at a blank, line ends) and
// number lists walked the way the programs' section readers walk them, over
// continuation lines, comment lines, "\r\n" files and over-long lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ini_line.h"

namespace {

TEST(IniValue, FindsTheValueOfAKeyLine)
{
    struct Case { const char *line; int16_t cut_at_blank; const char *value; } cases[] = {
        {"KEY=   value rest", 0, "value rest"},
        {"KEY=   value rest", 1, "value"},
        {"KEY=\tvalue", 0, "\tvalue"},        // only ' ' is skipped
        {"KEY=value\n", 0, "value"},
        {"KEY=value\r\n", 0, "value"},
        {"KEY=value rest\r\n", 1, "value"},
        {"KEY=", 0, ""},
        {"KEY=   ", 1, ""},
        {"KEY = a=b c", 0, "a=b c"},           // the first '=' counts
        {"PATH=/data/my events/", 0, "/data/my events/"},
    };
    for (const Case &c : cases) {
        char line[INI_LINE_SIZE];
        snprintf(line, sizeof line, "%s", c.line);
        EXPECT_STREQ(ini_value(line, c.cut_at_blank), c.value) << "\"" << c.line << "\"";
    }
}

TEST(IniValue, LineWithoutEqualsBecomesEmpty)
{
    char line[INI_LINE_SIZE] = "KEY";
    char *value = ini_value(line, 0);
    EXPECT_EQ(value, line);
    EXPECT_STREQ(line, "");
}

// Reads the first line of `file_text` as a section reader does, takes its
// list value and walks the list; returns the numbers and leaves in *rest the
// line buffer's content afterwards.
std::vector<double> read_list(const std::string &file_text, std::string *rest)
{
    FILE *fp = tmpfile();
    EXPECT_NE(fp, nullptr);
    fputs(file_text.c_str(), fp);
    rewind(fp);
    char buf[INI_LINE_SIZE];
    std::vector<double> numbers;
    if (fgets(buf, INI_LINE_SIZE - 1, fp) != nullptr) {
        char *entry = ini_value(buf, 0);
        while (entry != nullptr && numbers.size() < 100) {
            numbers.push_back(strtod(entry, nullptr));
            entry = ini_next_list_number(entry, buf, fp);
        }
    }
    *rest = buf;
    fclose(fp);
    return numbers;
}

TEST(IniNextListNumber, WalksListsOverLines)
{
    const std::string long_blank_line(300, ' ');   // read in two pieces of at most 254
    struct Case { std::string file; std::vector<double> numbers; std::string rest; } cases[] = {
        {"LIST=0.02,0.05,\n; note\n0.10,0.20\nNEXT=1\n", {0.02, 0.05, 0.10, 0.20},
         "0.10,0.20\n"},
        {"LIST=0.02,0.05,\r\n# note\r\n; note\r\n0.10,0.20\r\n", {0.02, 0.05, 0.10, 0.20},
         "0.10,0.20\r\n"},
        {"LIST=1.0, 2.0\nKEY=3\n", {1.0, 2.0}, "LIST=1.0, 2.0"},   // KEY= is never read
        {"LIST=1,2,\nKEY=5\n", {1, 2}, "KEY=5\n"},          // the key line ends it
        {"LIST=1,2,\r\nkey=5\r\n", {1, 2}, "key=5\r\n"},
        {"LIST=1,2,\n[NEXT]\n", {1, 2}, "[NEXT]\n"},
        {"LIST=1,2,\n", {1, 2}, "LIST=1,2,"},               // end of file inside the list
        {"LIST=1,\n\n3\n", {1, 3}, "3\n"},                  // an empty line holds no entry
        {"LIST=1, ; why\n2\n", {1, 2}, "2\n"},              // ';' ends the line's entries
        {"LIST=1,\n" + long_blank_line + "7\n", {1, 7}, std::string(46, ' ') + "7\n"},
        // Signs and points before an entry's first digit are passed over.
        {"LIST=0.1,-0.5\n", {0.1, 0.5}, "LIST=0.1,-0.5"},
        {"LIST=0.1,.05\n", {0.1, 5}, "LIST=0.1,.05"},
        {"LIST=3\n", {3}, "LIST=3"},
        {"LIST=\n", {0}, "LIST="},
    };
    for (const auto &c : cases) {
        std::string rest;
        EXPECT_EQ(read_list(c.file, &rest), c.numbers) << c.file;
        EXPECT_EQ(rest, c.rest) << c.file;
    }
}

TEST(IniNextListNumber, WithoutAFileTheListEndsAtTheLine)
{
    char buf[INI_LINE_SIZE] = "1,2,";
    char *entry = ini_next_list_number(buf, buf, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(*entry, '2');
    EXPECT_EQ(ini_next_list_number(entry, buf, nullptr), nullptr);
}

}  // namespace
