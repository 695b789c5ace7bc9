// The frame shared by the three printer drivers (PostScript, LaserJet raster,
// HPGL): command line and usage, input-name completion, opening the input
// metafile and the output port or file, talk levels, the record reader, the
// window and new-origin rules, checked output writes and the fatal exit.
// Each driver supplies a DriverProgram with its texts and its converter.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "vxg_format.h"

struct DriverOptions {
    std::string port;         // output port or file, default "lpt1"
    std::string input_path;   // completed, then expanded to a full path
    int talk_level;           // 0 none, 1 status, 2 verbose
    bool cleanup;             // delete the input after a successful run
    double line_width;        // inches (NIVARO /L)
    int model;                // LaserJet model 1..3 (ZANTEL /M)
    bool a4;                  // scale to A4 (ZANTEL /A)
    bool hpgl2;               // HPGL/2 output (MIRTANO /2)
    bool rotate;              // rotate 90 degrees (MIRTANO /R and /2)
    float pen_width;          // millimetres (MIRTANO /W)
};

// Window state of the record loop, in plot units. x_scale and y_scale are
// device units per plot unit; base_x, base_y the last absolute pen point.
struct PlotWindow {
    float xmin, ymin, xmax, ymax;
    float x_scale, y_scale;
    float base_x, base_y;
};

struct DriverProgram {
    const char *banner;          // printf format holding one "%.4s" for the version
    const char *version;         // "2.11", "2.10"
    const char *device_switches; // letters beyond P, C, T and ?: "L", "AM", "2RW"
    float x_extent, y_extent;    // device units the window fills (set_plot_window)
    bool numbered_read_errors;   // "Read error 1: %s" ... instead of "Read error: %s"
    bool states_output_kind;     // prints the "Output:" line (HPGL or HPGL/2)
    void (*print_usage)(void);   // the usage lines, with the current options
    int (*convert)(void);        // 0 after the end record and the closing sequence
    void (*release)(void);       // frees the converter's buffers before a fatal exit; may be null
};

extern DriverOptions driver_options;
extern PlotWindow plot_window;
extern const DriverProgram *driver_program;   // set by driver_main

// Parses the command line into driver_options, completes and expands the
// input name and runs the driver. Returns the exit code: 0 after a successful
// run, 1 after the usage text, a missing input name or any failure.
int driver_main(int argc, char **argv, const DriverProgram *program);

// Opens the input and reads its first record, then opens the output, prints
// the talk-level lines, runs the converter, closes both (checking the
// output's flush and close) and deletes the input when cleanup is on. Returns
// 0 on success, -1 when a file could not be opened; a first record that
// cannot be read or is unknown ends the program through driver_fatal before
// the output is opened, the converter's failures after it.
int run_driver(void);

// Closes the open streams, calls the program's release routine, prints the
// formatted message to standard error and exits with code 1. Never returns.
[[noreturn]] void driver_fatal(const char *format, ...)
    __attribute__((format(printf, 1, 2)));

// The four closing lines that every driver's usage text ends with.
void driver_print_usage_notes(void);

// Status lines of NIVARO and MIRTANO at talk level 1 or 2: the progress text
// before the records, then the count that overwrites it after the end record.
void driver_report_progress(void);
void driver_report_vector_count(long vector_count);

// Output writes; a failed write ends the program with the write-error message.
void driver_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
void driver_write(const void *bytes, size_t count);
// Flushes the output; a failure is fatal like a failed write.
void driver_flush(void);

// Record reader. The kinds a record can be.
enum VxgRecordKind { VXG_RECORD_END, VXG_RECORD_PEN, VXG_RECORD_WINDOW,
                     VXG_RECORD_COLOUR, VXG_RECORD_LINE_TYPE };

struct VxgRecord {
    int16_t tag;            // as read, sign included
    float x, y;             // pen records
    float window[4];        // window records: xmin, ymin, xmax, ymax
    int16_t value;          // colour or line type
};

// Reads the next record into *record and returns its kind (the first call
// gets the first record that run_driver read). A tag or payload cut short and
// an unknown tag are fatal with the program's messages. Nothing after the end
// record is read.
VxgRecordKind driver_read_record(VxgRecord *record);

// Puts the input back at its start (ZANTEL reads it once per band); the next
// read reads the first record again.
void driver_rewind_input(void);

// Stores the window and sets x_scale, y_scale from the program's extents. A
// window of zero width or height gives a scale of 0 on that axis, so every
// point lands on the window's edge rather than at infinity.
void set_plot_window(float xmin, float ymin, float xmax, float ymax);

// Resets the window to (0, 0, 10, 8) and the relative base to (0, 0).
void reset_plot_window(void);

// Turns a pen record's coordinates into the absolute plot point (relative
// tags 12 and 13 add the base). Returns true for a draw, false for a move.
bool resolve_pen_point(int16_t tag, float *x, float *y);

// After a pen record: a negative tag makes the point the new origin (the
// window moves by the point, reversed or not, and the base becomes 0);
// otherwise the point becomes the base.
void finish_pen_point(int16_t tag, float x, float y);
