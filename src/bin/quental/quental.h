// QUENTAL's state and worker: the printout and SUDS paths of the run and the
// conversion of the printout's first event into one appended Origin.
#pragma once

#include "paths.h"

// The printout to read and the SUDS file to append to; set by quental_main.
struct QuentalPaths {
    char printout[PLATFORM_PATH_MAX];
    char suds[PLATFORM_PATH_MAX];
};
extern QuentalPaths quental_paths;

// Runs QUENTAL with its command line. Returns the exit code, 0 or 1.
int quental_main(int argc, char **argv);

// Appends the first event of the printout as an Origin to the SUDS file.
// Returns 1 on success, 0 after printing why (also when the printout holds
// no event line after a header).
int convert_prt_origin(void);

// Prints the usage and ends the program with exit code 1.
[[noreturn]] void prt_reader_usage(void);
