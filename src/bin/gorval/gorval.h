// GORVAL's program state and the routines its files share: main checks the
// input and names the output, convert.cpp walks the channel index, wid2.cpp
// writes the WID2 line, dat2.cpp the DAT2 block and the CHK2 line.
#pragma once

#include <cstdint>
#include <cstdio>

#include "chanindex.h"
#include "paths.h"
#include "suds.h"

inline constexpr const char GORVAL_VERSION[] = "Win32 1.20";

// Characters of every DAT2 data line.
inline constexpr uint32_t DAT2_LINE_LENGTH = 80;

// Room for the longest WID2 line (105 columns, wider only for numbers that
// overflow their columns) and for a DAT2 data line.
inline constexpr int GSE_LINE_SIZE = 256;

// The DAT2 coder between two CHK2 lines; zero at the start of each trace.
struct Dat2Coder {
    uint32_t line_position;   // characters already in the data line
    int32_t checksum;         // running GSE2.0 checksum of the sample values
    int32_t previous;         // the sample before the current one
    int32_t before_previous;  // the one before that
};

// Everything the conversion keeps between its steps.
struct GorvalState {
    char input_path[PLATFORM_PATH_MAX];   // full path; "" when not formed
    char output_path[PLATFORM_PATH_MAX];  // the input's with extension gse
    int16_t input_fd;                     // SUDS descriptor of the input
    SudsStructBuffer image;               // the structure just read
    FILE *output;                         // the GSE2.0 file
    char line[GSE_LINE_SIZE];             // WID2 line or DAT2 data line
    Dat2Coder coder;
};

extern GorvalState gorval;

// Writes every channel of the input into gorval.output_path, created for the
// first trace written. Returns true when every channel was written or
// skipped with a warning and at least one trace was written, false after a
// printed failure (what was written stays in the file; when no trace could
// be converted no file was created).
bool convert_to_gse(void);

// True when the WID2 line can hold the start time (finite, years 1 to 9999)
// and the rate (finite, within its columns) of the DescripTrace in
// gorval.image; else false with the reason, ending "trace skipped", written
// into refusal (size bytes) for the caller's warning.
bool wid2_values_fit(char *refusal, size_t size);

// Writes the WID2 line of the DescripTrace in gorval.image (whose values
// wid2_values_fit accepted): samples is the count the DAT2 block will hold,
// the angles come from the StationComp (-1.0 when unset or missing).
// Returns true, or false after the write-error message.
bool write_wid2(FILE *output, int32_t samples, float horizontal_angle, float vertical_angle);

// Writes "DAT2" and the data lines of the trace whose DescripTrace was just
// read: samples samples of data type letter data_type (one of the six of
// sample_format) coded as CM6 second differences. The last partial line
// stays in the coder. Returns true, or false after a printed failure.
bool write_dat2(FILE *output, int32_t samples, char data_type);

// Writes the last data line padded to 80 blanks (a line of 80 blanks when
// none is pending), the CHK2 line, and resets the coder. Returns true, or
// false after the write-error message.
bool finish_dat2(FILE *output);
