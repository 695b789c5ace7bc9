// The two line routines that the programs' INI section readers share: the
// value of a key line and the step to the next entry of a number list that
// may continue over lines. Lines may end in "\n" or "\r\n".
#include "ini_line.h"

#include <cctype>
#include <cstring>

static bool is_line_end(char c)
{
    return c == '\0' || c == '\n' || c == '\r';
}

char *ini_value(char *line, int16_t cut_at_blank)
{
    char *equals = strchr(line, '=');
    if (equals == nullptr) {
        line[0] = '\0';
        return line;
    }
    char *value = equals + 1;
    while (*value == ' ')
        value++;
    char *end = value;
    while (!is_line_end(*end) && !(cut_at_blank && *end == ' '))
        end++;
    *end = '\0';
    return value;
}

// Reads the next line of fp that is not a ';' or '#' comment into buf.
// Returns false at the end of the file.
static bool read_continuation_line(char *buf, FILE *fp)
{
    if (fp == nullptr)
        return false;
    do {
        if (fgets(buf, INI_LINE_SIZE - 1, fp) == nullptr)
            return false;
    } while (buf[0] == ';' || buf[0] == '#');
    return true;
}

char *ini_next_list_number(char *line, char *buf, FILE *fp)
{
    char *p = strchr(line, ',');
    if (p == nullptr)
        return nullptr;
    p++;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (isdigit(c))
            return p;
        if (is_line_end(*p) || c == ';' || c == '#') {
            // Nothing more on this line: the list goes on in the next one.
            if (!read_continuation_line(buf, fp))
                return nullptr;
            p = buf;
            continue;
        }
        if (c == '[' || isalpha(c))
            return nullptr;
        p++;
    }
}
