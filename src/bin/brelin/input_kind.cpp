// The check that the input is in the ASCII form before the output is
// created: the lines up to the first one that carries something other than
// blanks or comments are read ahead and held, then served again, in order,
// by the line reader, so the conversion reads the input exactly once (also
// from a pipe). The held lines lie back to back in one buffer, so what is
// read ahead costs memory in proportion to its bytes, however many lines.
#include <cstdlib>
#include <cstring>

#include "brelin.h"
#include "textio.h"

namespace {

// The banner line that TOVASK writes on the standard output ahead of the
// form when the form goes there too (a redirected or piped conversion).
constexpr char TOVASK_BANNER[] = "TOVASK - Win32 Version ";

// The lines read ahead, each followed by '\n' when it ended in a line end
// (only the input's last line can lack one). No line holds a '\n' of its
// own, so the next '\n' ends the line being served.
char *held_text = nullptr;
size_t held_size = 0;
size_t held_capacity = 0;
size_t held_next = 0;      // offset of the next line to serve
int32_t held_count = 0;    // lines read ahead

bool is_blank_line(const char *text, long length)
{
    for (long k = 0; k < length; ++k) {
        char c = text[k];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\v' && c != '\f')
            return false;
    }
    return true;
}

bool is_tovask_banner(const char *text, long length)
{
    size_t banner_length = sizeof TOVASK_BANNER - 1;
    return static_cast<size_t>(length) >= banner_length &&
           memcmp(text, TOVASK_BANNER, banner_length) == 0;
}

// Lines that a conversion passes over and that the form may hold before its
// first structure: blank lines, ';' comment and control lines, the lone ':'
// that ends the writer's note on a structure of unknown type, and TOVASK's
// banner ahead of a form written to its standard output.
bool is_passed_over_before_structures(const char *text, long length)
{
    if (is_blank_line(text, length))
        return true;
    if (text[0] == ';')
        return true;
    if (is_tovask_banner(text, length))
        return true;
    return length == 1 && text[0] == ':';
}

// Makes room for needed bytes in *buffer (of *capacity bytes), growing it
// at least twofold. Returns false when memory runs out (the buffer is then
// unchanged).
bool make_room(char **buffer, size_t *capacity, size_t needed)
{
    if (needed <= *capacity)
        return true;
    size_t grown_capacity = *capacity < 256 ? 256 : *capacity;
    while (grown_capacity < needed) {
        if (grown_capacity > SIZE_MAX / 2)
            return false;
        grown_capacity *= 2;
    }
    char *grown = static_cast<char *>(realloc(*buffer, grown_capacity));
    if (grown == nullptr)
        return false;
    *buffer = grown;
    *capacity = grown_capacity;
    return true;
}

// Appends a line of length bytes, with its line end when it had one, to the
// held lines. Returns false when memory runs out.
bool hold_line(const char *text, long length, bool had_end)
{
    size_t bytes = static_cast<size_t>(length) + (had_end ? 1 : 0);
    if (bytes > SIZE_MAX - held_size ||
        !make_room(&held_text, &held_capacity, held_size + bytes))
        return false;
    memcpy(held_text + held_size, text, static_cast<size_t>(length));
    if (had_end)
        held_text[held_size + static_cast<size_t>(length)] = '\n';
    held_size += bytes;
    ++held_count;
    return true;
}

// Reads ahead up to the first line that tells the input's kind. Returns 1,
// 0 after the message; line is the reading buffer, freed by the caller.
int16_t read_ahead(char **line, size_t *capacity)
{
    for (;;) {
        long length = platform_read_line(brelin.input, line, capacity);
        if (length == -1)
            return 1;  // blanks and comments only, or nothing at all
        if (length == -2) {
            fprintf(stderr, "\nERROR: read error on input file: %s, line: %ld\n",
                    brelin.input_path, static_cast<long>(held_count));
            return 0;
        }
        if (!hold_line(*line, length, !feof(brelin.input))) {
            fprintf(stderr, "\nERROR: Not enough memory!\n");
            return 0;
        }
        if (is_passed_over_before_structures(*line, length))
            continue;
        if ((*line)[0] == '$')
            return 1;
        // A SUDS file, a plot metafile, a program: not to be taken as text.
        fprintf(stderr, "\nERROR: input file is not a SUDS ASCII file: %s, line: %ld\n",
                brelin.input_path, static_cast<long>(held_count));
        return 0;
    }
}

}  // namespace

int16_t check_input_kind(void)
{
    char *line = nullptr;
    size_t capacity = 0;
    int16_t status = read_ahead(&line, &capacity);
    free(line);
    return status;
}

int16_t take_held_line(void)
{
    if (held_next >= held_size)
        return 0;
    const char *start = held_text + held_next;
    size_t left = held_size - held_next;
    const char *end = static_cast<const char *>(memchr(start, '\n', left));
    size_t length = end != nullptr ? static_cast<size_t>(end - start) : left;
    if (!make_room(&brelin.line, &brelin.line_capacity, length + 1))
        return -1;
    memcpy(brelin.line, start, length);
    brelin.line[length] = '\0';
    brelin.line_length = static_cast<long>(length);
    brelin.line_had_end = end != nullptr;
    held_next += length + (end != nullptr ? 1 : 0);
    if (held_next >= held_size)
        release_held_lines();
    return 1;
}

void release_held_lines(void)
{
    free(held_text);
    held_text = nullptr;
    held_size = 0;
    held_capacity = 0;
    held_next = 0;
    held_count = 0;
}
