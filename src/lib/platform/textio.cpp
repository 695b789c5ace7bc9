// Text lines in ("\n" or "\r\n", over-long lines read whole or cut with a
// flag, never split) and checked writes out: each write, the flush and the
// close report failure so that the program can print its own message.
#include "textio.h"

#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <sys/types.h>

long platform_read_line(FILE *stream, char **line, size_t *capacity)
{
    if (stream == nullptr || line == nullptr || capacity == nullptr)
        return -2;
    // getline returns -1 both at end of input and on failure; ferror tells the two apart.
    ssize_t length = getline(line, capacity, stream);
    if (length < 0)
        return ferror(stream) ? -2 : -1;
    // Only a final '\n' is removed, then at most one '\r' before it: "ab\r\n" has length 4 and
    // becomes "ab" with 2. A last line "ab\r" with no '\n' keeps its '\r'.
    if (length > 0 && (*line)[length - 1] == '\n') {
        length--;
        if (length > 0 && (*line)[length - 1] == '\r')
            length--;
        (*line)[length] = '\0';
    }
    return static_cast<long>(length);
}

long platform_read_line_fixed(FILE *stream, char *buffer, size_t size, bool *cut)
{
    bool was_cut = false;
    if (cut != nullptr)
        *cut = false;
    if (stream == nullptr || buffer == nullptr || size == 0)
        return -2;

    size_t stored = 0;
    bool read_any = false;
    int c;
    while ((c = getc(stream)) != EOF) {
        read_any = true;
        if (c == '\n')
            break;
        // A '\r' not followed by '\n' is kept as an ordinary character, and the byte looked at is
        // pushed back for the next round.
        if (c == '\r') {
            int next = getc(stream);
            if (next == '\n')
                break;
            if (next != EOF)
                ungetc(next, stream);
        }
        // Past size-1 characters the line is still read to its end and dropped. With size 5,
        // "abcdefg" stores "abcd" and sets cut.
        if (stored < size - 1)
            buffer[stored++] = static_cast<char>(c);
        else
            was_cut = true;
    }
    buffer[stored] = '\0';
    // c is EOF here only when the loop ran out of input, so a line ended by '\n' is returned
    // without this check.
    if (c == EOF && ferror(stream))
        return -2;
    // An empty line "\n" sets read_any and so returns 0, not -1.
    if (!read_any)
        return -1;
    if (cut != nullptr)
        *cut = was_cut;
    return static_cast<long>(stored);
}

int platform_write(FILE *stream, const void *data, size_t size)
{
    if (stream == nullptr || (data == nullptr && size > 0))
        return -1;
    if (size == 0)
        return 0;
    return fwrite(data, 1, size, stream) == size ? 0 : -1;
}

int platform_printf(FILE *stream, const char *format, ...)
{
    if (stream == nullptr || format == nullptr)
        return -1;
    va_list arguments;
    va_start(arguments, format);
    int written = vfprintf(stream, format, arguments);
    va_end(arguments);
    return (written < 0 || ferror(stream)) ? -1 : 0;
}

int platform_flush(FILE *stream)
{
    if (stream == nullptr)
        return -1;
    int flushed = fflush(stream);
    return (flushed != 0 || ferror(stream)) ? -1 : 0;
}

int platform_close(FILE *stream)
{
    if (stream == nullptr)
        return -1;
    // The stream is closed even when the flush fails.
    int status = platform_flush(stream);
    if (fclose(stream) != 0)
        status = -1;
    return status;
}

void platform_ignore_sigpipe(void)
{
    signal(SIGPIPE, SIG_IGN);
}
