// BRELIN's program state and the routines its files share: main fills the
// paths and switches, reader.cpp owns the files, the line reader and the
// dispatch, input_kind.cpp the check of the input's kind, comments.cpp the Comment structures, struct_block.cpp and
// data_lines.cpp one structure with its field and data lines.
#pragma once

#include <cstdint>
#include <cstdio>

#include "paths.h"
#include "suds.h"

// How time fields are read (format_time codes, 0 meaning plain seconds).
enum : int16_t {
    READ_DATE_UNFORMATTED = 0,
    READ_DATE_MONTH_DAY = 4,
    READ_DATE_DAY_OF_YEAR = 10,
};

// The whole run's state.
struct BrelinState {
    char input_path[PLATFORM_PATH_MAX];   // full path of the ASCII input
    char output_path[PLATFORM_PATH_MAX];  // full path of the SUDS output
    int16_t kill_comments;                // /X: no Comment structures
    FILE *input;                          // the ASCII input, text mode
    int16_t output_fd;                    // SUDS descriptor of the output
    char *line;                           // current line, line end removed
    size_t line_capacity;                 // bytes allocated for line
    long line_length;                     // characters in line (NULs count)
    bool line_had_end;                    // the line ended in a line end
    int32_t line_number;                  // lines read so far
    int32_t structure_count;              // comment blocks and structures
    int16_t end_of_input;                 // a read met the end of the input
    int16_t date_form;                    // READ_DATE_*
    int32_t values_not_read;              // values and lines reported unread
};

extern BrelinState brelin;

// Opens both files and converts the whole input. Returns 1, or 0 after a
// printed failure.
int16_t run_ascii_reader(void);

// Reads the input (opened, nothing read yet) up to its first line that is
// neither blank nor a ';' line nor TOVASK's banner ahead of a form written to
// its standard output, and holds the lines read for read_input_line.
// Returns 1 when that line is a structure line ('$') or the input has none,
// 0 after the message for any other input (a SUDS file, a metafile, a
// program) or for a read error. Called before the output is created.
int16_t check_input_kind(void);

// Copies the next line held by check_input_kind into brelin.line (grown as
// needed). Returns 1, 0 when no held line is left, -1 when memory runs out.
int16_t take_held_line(void);

// Frees the held lines not yet taken.
void release_held_lines(void);

// Reads the next whole line, however long, into brelin.line. Returns 1 (also
// at the end of the input, where the end flag is set and the line emptied),
// or 0 after the read-error message.
int16_t read_input_line(void);

// Reads the next line of a structure that must go on. Returns 1, or 0 after
// a read error or after the end-of-input error (the input ends inside it).
int16_t read_struct_line(void);

// Prints the progress line of a structure about to be converted.
void print_progress(int16_t type, int32_t data_length);

// Warns "WARNING: <fault> at line: N" for the line in the buffer and counts
// it: the run then ends with exit code 1.
void report_line_fault(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Warns that the value named what on the line in the buffer could not be
// read, and counts it: the run then ends with exit code 1.
void report_unread_value(const char *what);

// True when the line in the buffer holds only blanks and tabs from column
// on (also when it is shorter).
bool line_is_blank_from(long column);

// Writes the Comment that records this conversion. Returns 1 or 0.
int16_t write_conversion_comment(void);

// Handles a line that begins ";No Data:" or ";Dateform:". Returns 1 when the
// line was such a control line and was obeyed, 0 when it is not one, -1
// after the error for a file converted without its data.
int16_t apply_control_line(void);

// Turns the block of ';' lines that starts in the line buffer into one
// Comment; leaves the first line after the block in the buffer. Returns 1/0.
int16_t read_comment_block(void);

// Converts the structure whose '$' line is in the line buffer, with its
// field and data lines; leaves the first line after it in the buffer.
// Returns 1 (also after the unrecognised-type warning) or 0.
int16_t read_struct_block(void);

// Reads one line per field record of type into the body at base,
// expanding embedded identifiers. Returns 1, or 0 when a line read failed.
int16_t read_struct_fields(int32_t type, uint8_t *base);

// parse_field_value's status when a line of singles gave neither one
// element (as older files give it) nor all of them: those given are stored.
constexpr int16_t FIELD_VALUE_COUNT_WRONG = 2;

// Converts the value at the start of line into the field at dst (every
// element given, for an array of singles). Returns 1; 0 when no value of
// the field's kind could be read there, the field keeping its default (an
// array of singles: the elements before the one that could not be read are
// stored); or FIELD_VALUE_COUNT_WRONG.
int16_t parse_field_value(const char *line, uint8_t *dst, int32_t code, int32_t count);

// read_data_lines' status when the data lines stopped early: the line in the
// buffer is no data line and belongs to what follows.
constexpr int16_t DATA_LINES_CUT_SHORT = 2;

// Reads the data lines of image (data length above 0), whose tag was
// written at tag_position, and appends them to the output. Returns 1, 0
// after a printed failure, or DATA_LINES_CUT_SHORT after the warning for
// missing data lines. Whatever the status, the tag's data length is that of
// the data written, so the output reads to its end.
int16_t read_data_lines(SudsStructBuffer image, int32_t tag_position);
