// Text input and checked output: a line reader that accepts "\n" and "\r\n"
// and never splits an over-long line, and write helpers that report every
// write, flush and close error so that programs can print their own message.
#pragma once
#include <cstddef>
#include <cstdio>

// Reads the next line of stream into *line, growing it with realloc (start
// with *line = nullptr, *capacity = 0; the caller frees *line). The line end
// ("\n" or "\r\n") is removed; a last line without a line end is a line too.
// Returns the line length (the line may hold NUL bytes), -1 at end of input
// with nothing read, -2 on a read error or when memory runs out.
long platform_read_line(FILE *stream, char **line, size_t *capacity);

// Bounded form for callers with a fixed buffer: reads the next whole line,
// stores at most size-1 characters of it in buffer (always terminated) and
// skips the rest of an over-long line, setting *cut to true (false
// otherwise), so the rest is never taken as a line of its own. Returns the
// number of characters stored, -1 at end of input, -2 on a read error or
// when size is 0.
long platform_read_line_fixed(FILE *stream, char *buffer, size_t size, bool *cut);

// Writes size bytes to stream. Returns 0 when all were written, -1 otherwise.
int platform_write(FILE *stream, const void *data, size_t size);

// fprintf that reports failure: returns 0 when the text was written, -1 on
// an output error.
int platform_printf(FILE *stream, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Flushes stream and reports any error the stream has met so far (also an
// earlier unchecked write). Returns 0 when all output went out, -1 otherwise.
int platform_flush(FILE *stream);

// Flushes and closes stream (always closed). Returns 0 when every write, the
// flush and the close succeeded, -1 otherwise. Use platform_flush for stdout.
int platform_close(FILE *stream);

// Ignores SIGPIPE so that a write to a closed pipe fails with EPIPE and is
// reported like any write error instead of killing the program silently.
void platform_ignore_sigpipe(void);
