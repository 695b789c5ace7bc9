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

FILE *file_holding(const std::string &text)
{
    FILE *fp = tmpfile();
    EXPECT_NE(fp, nullptr);
    fwrite(text.data(), 1, text.size(), fp);
    rewind(fp);
    return fp;
}

// Reads the first line of `file_text` as a section reader does, takes its
// list value and walks the list; returns the numbers and leaves in *rest the
// line buffer's content afterwards, in *cut whether a continuation line was
// cut.
std::vector<double> read_list(const std::string &file_text, std::string *rest,
                              bool *cut = nullptr)
{
    FILE *fp = file_holding(file_text);
    static char buf[INI_LINE_SIZE];
    std::vector<double> numbers;
    if (ini_read_line(fp, buf, nullptr) >= 0) {
        char *entry = ini_value(buf, 0);
        while (entry != nullptr && numbers.size() < 100) {
            numbers.push_back(strtod(entry, nullptr));
            entry = ini_next_list_number(entry, buf, fp, cut);
        }
    }
    *rest = buf;
    fclose(fp);
    return numbers;
}

TEST(IniNextListNumber, WalksListsOverLines)
{
    const std::string long_blank_line(300, ' ');   // read whole, not in pieces of 254
    struct Case { std::string file; std::vector<double> numbers; std::string rest; } cases[] = {
        {"LIST=0.02,0.05,\n; note\n0.10,0.20\nNEXT=1\n", {0.02, 0.05, 0.10, 0.20},
         "0.10,0.20"},
        {"LIST=0.02,0.05,\r\n# note\r\n; note\r\n0.10,0.20\r\n", {0.02, 0.05, 0.10, 0.20},
         "0.10,0.20"},
        {"LIST=1.0, 2.0\nKEY=3\n", {1.0, 2.0}, "LIST=1.0, 2.0"},   // KEY= is never read
        {"LIST=1,2,\nKEY=5\n", {1, 2}, "KEY=5"},            // the key line ends it
        {"LIST=1,2,\r\nkey=5\r\n", {1, 2}, "key=5"},
        {"LIST=1,2,\n[NEXT]\n", {1, 2}, "[NEXT]"},
        {"LIST=1,2,\n", {1, 2}, ""},                        // end of file inside the list
        {"LIST=1,\n\n3\n", {1, 3}, "3"},                    // an empty line holds no entry
        {"LIST=1, ; why\n2\n", {1, 2}, "2"},                // ';' ends the line's entries
        {"LIST=1,\n" + long_blank_line + "7\n", {1, 7}, long_blank_line + "7"},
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

// Lines are taken whole up to INI_LINE_MAX characters; of a longer line the
// rest is skipped (and flagged), so the next read gets the next line.
TEST(IniReadLine, TakesLinesWholeUpToTheLimit)
{
    const std::string limit_line = std::string(INI_LINE_MAX - 1, 'a') + "z";
    const std::string long_line = std::string(INI_LINE_MAX, 'b') + "REST=1";
    FILE *fp = file_holding("KEY=value\r\n;" + std::string(300, '-') + "KEY=2\n" +
                            limit_line + "\n" + long_line + "\r\n\nlast");
    static char line[INI_LINE_SIZE];
    struct Read { long length; std::string line; bool cut; bool at_end; } reads[] = {
        {9, "KEY=value", false, false},
        {306, ";" + std::string(300, '-') + "KEY=2", false, false},
        {INI_LINE_MAX, limit_line, false, false},
        {INI_LINE_MAX, std::string(INI_LINE_MAX, 'b'), true, false},
        {0, "", false, false},
        {4, "last", false, true},   // no line end: the file is at its end
        {-1, "", false, true},
    };
    for (const Read &r : reads) {
        bool cut = !r.cut;
        EXPECT_EQ(ini_read_line(fp, line, &cut), r.length) << r.line.substr(0, 20);
        EXPECT_EQ(line, r.line);
        EXPECT_EQ(cut, r.cut) << r.line.substr(0, 20);
        EXPECT_EQ(feof(fp) != 0, r.at_end) << r.line.substr(0, 20);
    }
    fclose(fp);
}

TEST(IniNextListNumber, ContinuationLinesAreReadWholeOrFlaggedWhenCut)
{
    std::string entries;
    std::vector<double> numbers = {1};
    for (int j = 2; j <= 99; ++j) {
        entries += std::to_string(j) + (j < 99 ? ",   " : "");
        numbers.push_back(j);
    }
    std::string rest;
    bool cut = false;
    EXPECT_EQ(read_list("LIST=1,\n" + entries + "\nNEXT=1\n", &rest, &cut), numbers);
    EXPECT_FALSE(cut);

    const std::string blanks(INI_LINE_MAX, ' ');
    EXPECT_EQ(read_list("LIST=1,\n2," + blanks + "3\n4\n", &rest, &cut),
              std::vector<double>({1, 2, 4}));
    EXPECT_TRUE(cut);
}

TEST(IniCutWarning, NamesTheKeyOrTheStartOfTheLine)
{
    struct Case { const char *name; const char *shown; } cases[] = {
        {"PERIOD_VALUES", "PERIOD_VALUES"},
        {"PERIOD_VALUES=0.04,0.05", "PERIOD_VALUES"},
        {"TITLE   = long", "TITLE"},
        {"0.04,0.05,0.06,0.07,0.08,0.09,0.10,0.11", "0.04,0.05,0.06,0.07,0.08,0.09,0."},
    };
    for (const Case &c : cases) {
        char warning[INI_WARNING_SIZE];
        ini_format_cut_warning(warning, c.name);
        EXPECT_EQ(std::string(warning),
                  std::string("\nWARNING: INI line longer than 16384 characters, the rest "
                              "ignored: ") + c.shown + "\n");
    }
}

}  // namespace
