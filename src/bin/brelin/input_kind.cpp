// The check that the input is in the ASCII form before the output is
// created: the lines up to the first one that carries something other than
// blanks or comments are read ahead and held, then served again, in order,
// by the line reader, so the conversion reads the input exactly once.
#include <cstdlib>
#include <cstring>

#include "brelin.h"
#include "textio.h"

namespace {

// The banner line that TOVASK writes on the standard output ahead of the
// form when the form goes there too (a redirected or piped conversion).
constexpr char TOVASK_BANNER[] = "TOVASK - Win32 Version ";

// A line read ahead: its buffer passes to brelin.line when served.
struct HeldLine {
    char *text;
    size_t capacity;
    long length;
    bool had_end;
};

HeldLine *held_lines = nullptr;
int32_t held_count = 0;
int32_t held_next = 0;

bool is_blank_line(const HeldLine &line)
{
    for (long k = 0; k < line.length; ++k) {
        char c = line.text[k];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            return false;
    }
    return true;
}

bool is_tovask_banner(const HeldLine &line)
{
    size_t length = sizeof TOVASK_BANNER - 1;
    return static_cast<size_t>(line.length) >= length &&
           memcmp(line.text, TOVASK_BANNER, length) == 0;
}

// Lines that a conversion passes over and that the form may hold before its
// first structure: blank lines, ';' comment and control lines, the lone ':'
// that ends the writer's note on a structure of unknown type, and TOVASK's
// banner ahead of a form written to its standard output.
bool is_passed_over_before_structures(const HeldLine &line)
{
    if (is_blank_line(line))
        return true;
    if (line.text[0] == ';')
        return true;
    if (is_tovask_banner(line))
        return true;
    return line.length == 1 && line.text[0] == ':';
}

// Appends line to the held lines. Returns false when memory runs out.
bool hold_line(const HeldLine &line)
{
    void *grown = realloc(held_lines, (static_cast<size_t>(held_count) + 1) * sizeof *held_lines);
    if (grown == nullptr)
        return false;
    held_lines = static_cast<HeldLine *>(grown);
    held_lines[held_count++] = line;
    return true;
}

}  // namespace

int16_t check_input_kind(void)
{
    for (;;) {
        HeldLine line = {nullptr, 0, 0, false};
        line.length = platform_read_line(brelin.input, &line.text, &line.capacity);
        if (line.length == -1) {
            free(line.text);
            return 1;  // blanks and comments only, or nothing at all
        }
        if (line.length == -2) {
            free(line.text);
            fprintf(stderr, "\nERROR: read error on input file: %s, line: %ld\n",
                    brelin.input_path, static_cast<long>(held_count));
            return 0;
        }
        line.had_end = !feof(brelin.input);
        if (!hold_line(line)) {
            free(line.text);
            fprintf(stderr, "\nERROR: Not enough memory!\n");
            return 0;
        }
        if (is_passed_over_before_structures(line))
            continue;
        if (line.text[0] == '$')
            return 1;
        // A SUDS file, a plot metafile, a program: not to be taken as text.
        fprintf(stderr, "\nERROR: input file is not a SUDS ASCII file: %s, line: %ld\n",
                brelin.input_path, static_cast<long>(held_count));
        return 0;
    }
}

bool take_held_line(void)
{
    if (held_next >= held_count)
        return false;
    const HeldLine &held = held_lines[held_next++];
    free(brelin.line);
    brelin.line = held.text;
    brelin.line_capacity = held.capacity;
    brelin.line_length = held.length;
    brelin.line_had_end = held.had_end;
    if (held_next == held_count)
        release_held_lines();
    return true;
}

void release_held_lines(void)
{
    for (int32_t k = held_next; k < held_count; ++k)
        free(held_lines[k].text);
    free(held_lines);
    held_lines = nullptr;
    held_count = 0;
    held_next = 0;
}
