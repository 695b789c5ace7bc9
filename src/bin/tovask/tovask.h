// TOVASK's program settings and the routines its files share: main fills the
// settings, convert.cpp walks the input, fields.cpp and data.cpp write one
// structure each, output.cpp holds the checked writers.
#pragma once

#include <cstdint>
#include <cstdio>

#include "suds.h"

// Time field forms (format_time codes, 0 meaning plain seconds).
enum : int16_t {
    DATE_FORM_UNFORMATTED = 0,
    DATE_FORM_MONTH_DAY = 11,
    DATE_FORM_DAY_OF_YEAR = 12,
};

// Everything main sets from the command line, plus the open files.
struct TovaskSettings {
    int16_t verbose;         // header into the output, progress on stdout
    int16_t no_data;         // /N: data blocks replaced by a note
    int16_t comments_only;   // /C: only comment text and channel entries
    int16_t date_form;       // DATE_FORM_*: how time fields are written
    const char *input_path;  // as given on the command line, never null
    const char *output_path; // "" for the standard output
    FILE *output;            // the ASCII form's stream
    int16_t input_fd;        // SUDS descriptor of the input
};

extern TovaskSettings tovask;

// Converts the whole input into the output. Returns 1 after a complete
// conversion, 0 after a failure whose message is printed.
int16_t convert_structs(void);

// Writes the structure line and field lines of image, or the unknown-type
// lines. Returns 1, or 0 for a type outside 1 to 33 (its data is not
// written). A Comment writes nothing and returns 1.
int16_t write_struct_fields(const SudsStructBuffer *image);

// Writes the data block of the structure just read (data length above 0).
// Returns 1, or 0 after a printed failure.
int16_t write_struct_data(const SudsStructBuffer *image);

// Formatted output to the ASCII form. A write error prints the write-error
// message and ends the program with exit code 1 at once.
void out_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Writes one field line: the value (format and its arguments) in columns 0
// to 30, cut at its first ';' and padded or cut to 31 characters, then from
// column 31 the rest from that ';', or "; " and the description. Ends the
// program like out_printf on a write error.
void write_field_line(const char *description, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// Writes one field line whose value (no ';' in it) is never cut: padded to
// 31 characters, or when longer written whole and followed by one blank,
// then "; " and the description. Ends the program like out_printf on a
// write error.
void write_whole_field_line(const char *description, const char *value);
