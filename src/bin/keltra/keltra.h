// KELTRA's shared state and steps: the settings read from the command line,
// the traces found by the analysis, the time window, and the routines that
// analyse the inputs, compute the window and write the trimmed output.
#pragma once

#include <cstdint>

#include "suds.h"
#include "timeutil.h"

// Seed and "not given" value of the window settings and extremes.
inline constexpr double WINDOW_UNSET = 1e30;

// The timing and sample form of a DescripTrace, corrections folded in.
struct TraceTiming {
    double start;        // initial sample time + time correction
    float rate;          // samples per second + rate correction (float sum)
    int32_t samples;     // number of samples
    int32_t sample_size; // 4 for '2' and 'l', 2 for 'i', 'q', 's', 'u', else 0
};

// One DescripTrace of one input, as the window and the test whether it lies
// in the window need it.
struct TrimTrace {
    int16_t input_index;  // which input file (0 for the first)
    int32_t position;     // file position of the DescripTrace's tag
    TraceTiming timing;   // as read_trimmable_timing gave it
    double end;           // timing.start + number of samples / corrected rate
    int32_t data_length;  // bytes of its data block
    char station[SUDS_STATID_STATION_LENGTH];  // name field, no NUL when full
    char component;       // component letter
};

// Everything the command line sets.
struct TrimSettings {
    char **file_names;        // full paths; the last one is the output
    int32_t file_count;
    double ist_seed;          // -1e30 with /MAX, +1e30 with /MIN
    double lst_seed;          // +1e30 with /MAX, -1e30 with /MIN
    double absolute_ist;      // -1e30 unless /I
    const char *ist_text;     // the /I text, nullptr when not given
    double jump;              // -1e30 unless /J
    double length;            // -1e30 unless /L
    int16_t minutes;          // /M, 0 when not given
    TimeFormat date_format;   // 4 (month/day) or 10 (day of year)
    int32_t pad_value;        // /P
    float baseline_seconds;   // /B, only checked for its sign
    float taper_seconds;      // /T, above 0 forces pad value 0
    bool no_overwrite_question;  // /N
};

extern TrimSettings trim_settings;

// The traces of all inputs, in input and file order; freed by
// check_traces_in_window once the window is known.
extern TrimTrace *trim_traces;
extern int32_t trim_trace_count;

// Bytes that the structures other than traces take in the output, summed by
// analyze_inputs (TimeCorrection structures are not written).
extern int64_t trim_copied_bytes;

// The window: initial and last sample time of every output trace.
extern double window_ist;
extern double window_lst;

// Number of inputs: every file name but the last.
int32_t trim_input_count(void);

// The output path: the last file name.
const char *trim_output_path(void);

// Reads every input and collects one TrimTrace per DescripTrace. Returns
// true, or false after printing the failure (library error, multiplexed
// data, a trace that cannot be trimmed, memory).
bool analyze_inputs(void);

// Appends one zeroed TrimTrace. Returns it, or nullptr when memory runs out
// (the array is then unchanged).
TrimTrace *grow_trim_traces(void);

// Sets window_ist and window_lst from the traces and the settings and
// prints them. Returns false after printing an error when /M has no trace to
// start from.
bool compute_time_window(void);

// Warns of every trace that lies outside the window (none of its samples
// would be written), then frees the traces. Returns false after printing an
// error, so that no output is written, when there are traces but none lies
// in the window, when a trace's sample count does not fit, or when the
// whole output (every structure and trace's samples) would be larger than a
// SUDS file can be.
bool check_traces_in_window(void);

// How one trace is brought to the window.
struct TracePlan {
    int64_t lead;       // pad samples in front
    int64_t cut;        // bytes cut off the front of its data block
    int64_t kept;       // bytes of its data block written, whole samples
    int64_t tail;       // pad samples behind
    double first_time;  // true time of the first sample written
    bool in_window;     // false: not one of its samples would be written
};

// Plans the trace of timing with a data block of data_length bytes for the
// window. Returns false when its output sample count does not fit 32 bits
// of bytes (*plan is then not complete).
bool plan_trace(const TraceTiming &timing, int32_t data_length, TracePlan *plan);

// Copies every input into the output, trimming and padding each trace to
// the window. Returns true, or false after printing the failure; what was
// written so far stays in the output.
bool trim_inputs(void);

// Writes count pad samples of sample_size (2 or 4) bytes to output. Returns
// true, or false after printing the library's message.
bool write_pad_samples(int16_t output, int32_t sample_size, int64_t count);

// Prints the usage text and exits with code 1.
[[noreturn]] void trimmer_usage(void);

// Flushes standard output, then prints the message to standard error, so
// that errors land after the progress lines they belong to.
void trim_error(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reads the timing of the DescripTrace body of input path into *timing.
// Returns true when the trace can be trimmed, else false after printing why:
// a rate of 0 or less, an unknown data type, a start that is not a finite
// time, a negative sample count.
bool read_trimmable_timing(const uint8_t *body, const char *path, TraceTiming *timing);
