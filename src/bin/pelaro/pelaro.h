// PELARO's program state and the routines its files share: main checks the
// input, mat_files.cpp walks the channel index, mat_names.cpp names each
// output and its variable, mat_samples.cpp writes the samples.
#pragma once

#include <cstdint>
#include <cstdio>

#include "chanindex.h"
#include "paths.h"
#include "suds.h"

inline constexpr const char PELARO_VERSION[] = "Win32 1.20";

// Room for a MAT variable name: long station (15), '_', long component (7).
inline constexpr int MAT_NAME_SIZE = 32;

// Everything the conversion keeps between its steps.
struct PelaroState {
    char input_path[PLATFORM_PATH_MAX];   // full path; "" when not formed
    char output_path[PLATFORM_PATH_MAX];  // the MAT file being written
    char variable_name[MAT_NAME_SIZE];    // its matrix name
    int16_t input_fd;                     // SUDS descriptor of the input
    SudsStructBuffer image;               // the structure just read
    FILE *output;                         // the MAT file being written
    char **written_paths;                 // MAT files written in this run
    int32_t written_count;
};

extern PelaroState pelaro;

// Writes one MAT file per channel of the input. Returns true when every
// channel was written or skipped with a warning and at least one was
// written, false after a printed failure (files finished before stay on
// disk), also when no trace could be converted.
bool write_mat_files(void);

// Builds pelaro.output_path and pelaro.variable_name for the DescripTrace in
// pelaro.image and the channel's entry, and prints the progress line. A name
// this run already wrote gets a suffix "_2", "_3", ... (file and variable)
// and a WARNING naming both files. Returns true, or false after printing why
// (a path that does not fit or that names the input itself).
bool name_mat_file(const ChannelIndexEntry *entry);

// Adds pelaro.output_path to the files written in this run. Returns true, or
// false after printing "out of memory".
bool remember_mat_file(void);

// Frees the list of files written in this run.
void forget_mat_files(void);

// Returns the bytes of one sample of the data type letter that PELARO can
// write (the six integer letters, set into sample_format, and 'f', 'd'), or
// 0 for a letter it has no conversion for.
int32_t mat_sample_bytes(char data_type);

// Reads `samples` samples of the current trace (data type letter data_type,
// the layout mat_sample_bytes chose) from its data block and writes each as
// a little-endian double to pelaro.output. Returns true, or false after the
// read or write failure is printed.
bool write_mat_samples(int32_t samples, char data_type);
