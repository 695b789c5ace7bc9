// The two line routines that the programs' INI section readers share: the
// value of a key line and the step to the next entry of a number list that
// may continue over lines, and the reader of one whole line. Lines may end in
// "\n" or "\r\n".
#include "ini_line.h"

#include <cctype>
#include <cstring>

#include "textio.h"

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

long ini_read_line(FILE *fp, char *line, bool *cut)
{
    long length = platform_read_line_fixed(fp, line, INI_LINE_SIZE, cut);
    if (length < 0) {
        line[0] = '\0';
        return -1;
    }
    return length;
}

void ini_format_cut_warning(char *warning, const char *name)
{
    constexpr size_t NAME_SHOWN_MAX = 32;
    size_t length = strcspn(name, "=");
    if (length > NAME_SHOWN_MAX)
        length = NAME_SHOWN_MAX;
    while (length > 0 && name[length - 1] == ' ')
        length--;
    snprintf(warning, INI_WARNING_SIZE,
             "\nWARNING: INI line longer than %d characters, the rest ignored: %.*s\n",
             INI_LINE_MAX, static_cast<int>(length), name);
}

// Reads the next line of fp that is not a ';' or '#' comment into buf; a cut
// line that is no comment sets *cut. Returns false at the end of the file.
static bool read_continuation_line(char *buf, FILE *fp, bool *cut)
{
    if (fp == nullptr)
        return false;
    bool line_cut = false;
    do {
        if (ini_read_line(fp, buf, &line_cut) < 0)
            return false;
    } while (buf[0] == ';' || buf[0] == '#');
    if (line_cut && cut != nullptr)
        *cut = true;
    return true;
}

char *ini_next_list_number(char *line, char *buf, FILE *fp, bool *cut)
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
            if (!read_continuation_line(buf, fp, cut))
                return nullptr;
            p = buf;
            continue;
        }
        if (c == '[' || isalpha(c))
            return nullptr;
        p++;
    }
}
