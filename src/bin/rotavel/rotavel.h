// ROTAVEL's program-wide records and the routines its files share: main.cpp
// fills the settings, drum_run.cpp runs the plot, drum_index.cpp finds the
// station's traces, trace_reader.cpp delivers their samples in pieces,
// drum_page.cpp draws the sheet and drum_trace.cpp the samples on it.
#pragma once

#include <cstdint>

#include "suds.h"
#include "timeutil.h"

// Bytes of the one sample buffer; every piece fits it.
constexpr int32_t DRUM_PIECE_BYTES = 32768;

// Room for the station text (at most 31 characters and the NUL).
constexpr int DRUM_STATION_TEXT_SIZE = 32;

// Line lengths in seconds: the hundredths of the longest, the time axis
// steps, fit a 32-bit count; below the shortest 9.6 / L leaves the range of
// a single.
constexpr double DRUM_MAX_LINE_SECONDS = 21474836.47;
constexpr double DRUM_MIN_LINE_SECONDS = 1.0e-30;

// Everything the command line sets.
struct DrumSettings {
    EpochTime start_time;       // /S; unset until given or taken from the earliest trace
    double line_seconds;        // /L, length of one row
    int16_t lines_per_sheet;    // /T, rows on the sheet
    float magnification;        // /M
    char counts_flag;           // /C, amplitude unit forced to counts
    char no_decimation_flag;    // /X, every sample drawn
    int16_t plot_mode;          // /P, 1 screen, 2 screen and file, 3 file
    int16_t date_format;        // /D, TimeFormat code 10 or 4
    char baseline_flag;         // cleared by /N
    char input_path[4096];      // full path of the input file
    char station_text[DRUM_STATION_TEXT_SIZE];  // StationID as the user gave it
};

extern DrumSettings drum_settings;

// Start of the sheet plus lines per sheet times line length.
extern EpochTime drum_plot_end_time;

// SUDS descriptor of the open input.
extern int16_t drum_input_fd;

// One DescripTrace of the station, as the index holds it.
struct DrumChannelRecord {
    uint8_t key[SUDS_STATID_SIZE];             // StationIdentifier, all 12 bytes
    uint8_t long_id[SUDS_LONGSTATID_SIZE];     // LongStationIdentifier
    int32_t start_second;                      // whole seconds of the initial sample time
    int32_t descrip_position;                  // file position of the DescripTrace, -1 none
    EpochTime start_time;                      // initial sample time plus time correction
    int32_t samples;
    float rate;                                // samples per second plus rate correction
    char data_type;
};

// One piece of samples, as the reader delivers it and the page draws it.
struct TraceChunk {
    EpochTime start_time;      // time of the first sample of the piece
    int32_t samples;
    char data_type;
    int32_t bytes_per_sample;
    float zero_offset;
    float full_scale;
    float rate;
    float calibration_1;       // never supplied: the scale bar is in counts
    float calibration_2;
    const uint8_t *sample_data;
};

// Sample layout of the data type letter last set by set_drum_sample_format.
struct DrumSampleFormat {
    int32_t bytes_per_sample;  // 0 before any known letter
    float zero_offset;
    float full_scale;
};

extern DrumSampleFormat drum_sample_format;

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void print_drum_usage(void);

// Opens the input, indexes the station, draws every piece and closes the
// file. Returns 1 after a complete plot, 0 after a printed failure.
int16_t run_drum_plot(void);

// Builds the index of the station's traces in *records (the caller frees it)
// sorted by start time. Returns the record count, 0 after a printed failure
// or when no trace matched.
int16_t drum_index_build(DrumChannelRecord **records);

// The station test of the long identifier: each part of *wanted (32 bytes)
// must begin the trace's part, without regard to case. Returns 1 on a match,
// after copying the trace's identifier over *wanted; else 0.
int16_t drum_index_match(uint8_t *wanted, const uint8_t *trace);

// qsort order of two records: -1 when a starts earlier, 1 later, 0 equal.
int drum_index_compare_start(const void *a, const void *b);

// Returns the record with this key and start second, adding one when none
// has them yet (key, start second and long identifier set). Returns null
// after a printed failure to grow the array.
DrumChannelRecord *drum_index_find_or_add(DrumChannelRecord **records, int16_t *count,
                                          const uint8_t *key, int32_t start_second,
                                          const uint8_t *long_id);

// Enlarges the array by one empty record. Returns 1, or 0 after the printed
// out-of-memory message (or when the count would pass 32767).
int16_t drum_index_grow(DrumChannelRecord **records, int16_t *count);

// Checks the DescripTrace body for what the reader divides by and draws
// with. Returns null when usable, else the reason it is not.
const char *drum_trace_fault(const uint8_t *body);

// Delivers the next piece of samples into drum_chunk. Returns 1 when a piece
// is ready, 3 when nothing more is to be plotted, 0 after a SUDS failure
// whose text suds_error_text holds.
int16_t read_next_chunk(const DrumChannelRecord *records, int16_t count);

// The piece that read_next_chunk filled last; its samples are in the
// program's one buffer (allocated by run_drum_plot).
extern TraceChunk drum_chunk;
extern uint8_t *drum_sample_buffer;

// Sets drum_sample_format for '2', 'i', 'l', 'q', 's', 'u'; any other letter
// leaves it as it was.
void set_drum_sample_format(char data_type);

// Returns sample i of the piece less its zero offset ('u' words read as
// unsigned 16 bits). i must lie below the piece's sample count.
double chunk_sample(const TraceChunk &chunk, int32_t i);

// Mean of the samples of the piece (offset removed), 0 when the baseline
// flag is clear or the piece has no samples of a drawable size.
float baseline_mean(const TraceChunk &chunk);

// Begins the plot and draws the header, rows and time axes. Returns 1, or 0
// when the plotting library cannot begin the plot.
int16_t setup_drum_page(float first_rate);

// Draws the bottom and top time axes of a line of line_seconds.
void draw_time_axes(float line_seconds);

// Writes value as "%ld" when it has no fraction, else "%-6.1f", into out
// (at least 32 characters). Returns the length up to the first blank.
int format_axis_number(char *out, float value);

// Row pitch of the sheet, set by setup_drum_page.
extern float drum_row_pitch;

// Draws one piece on the rows its time gives. Returns true when a sample of
// the piece lies on the sheet, false when the whole piece lies outside it.
bool draw_trace_chunk(TraceChunk chunk);

// vexil_plot with y limited to the page, 0 to 8.
void plot_clamped(float x, float y, int16_t code);

// Waits for a key, a mouse button or the closed window, then ends the plot.
void end_drum_plot(void);
