// NESKAR's program-wide settings, its trace index record and the routines its
// files share: main.cpp starts up, picker_ini.cpp reads [NESKAR], run_picker.cpp
// drives the run, trace_index.cpp / trace_samples.cpp / save_picks.cpp touch
// the file, sta_lta.cpp picks and picker_display.cpp draws.
#pragma once

#include <cstdint>

#include "paths.h"
#include "suds.h"
#include "suds_guard.h"
#include "timeutil.h"

// Offset, within a StationIdentifier, of the fifth character of the station
// name: the one that Features of files picked while names were cut to four
// characters lack.
inline constexpr int32_t STATION_FIFTH_CHAR = SUDS_STATID_STATION + 4;

// Size of a Feature body, the unit that the slots hold and the file must hold.
inline constexpr int32_t FEATURE_BODY_SIZE = 80;

// Everything the command line and [NESKAR] set.
struct PickerSettings {
    char display_flag;                     // /D: show each picked trace
    int16_t plot_mode;                     // /P: plot mode of the display
    char verticals_only;                   // VERTICALS_ONLY, cleared by /A
    char input_path[PLATFORM_PATH_MAX];    // full path of the input file
    float settle_time;                     // seconds before a trigger may start
    float high_pass;                       // high-pass corner of the filter
    float d_weight;                        // weight of the difference in c
    float short_term_avg;                  // STA length, seconds
    float long_term_avg;                   // LTA length, seconds
    float trigger_ratio;                   // STA/LTA that starts a trigger
    float detrigger_ratio;                 // STA/LTA that ends it
    float minimum_length;                  // seconds a trigger must last
    float weighting_window;                // noise, signal and coda window, seconds
    float weight_0;                        // signal-to-noise of weight '0'
    float weight_1;                        // ... of weight '1'
    float weight_2;                        // ... of weight '2'
    float weight_3;                        // ... of weight '3'
    float coda_ratio;                      // coda level over noise at the coda end
    int16_t coda_weight;                   // worst weight digit that gets a coda search
    char lta_hold;                         // freeze the LTA while triggered
};

// One channel of the input file, keyed by its StationIdentifier with the
// whole station name (nothing after the name's end) and its long identifier,
// so channels that share a StationIdentifier are records of their own.
struct PickTrace {
    uint8_t key[SUDS_STATID_SIZE];                 // StationIdentifier, whole name
    uint8_t trace_id[SUDS_STATID_SIZE];            // the DescripTrace's, as stored
                                                   // up to the name's end: picks
                                                   // are written under it
    uint8_t long_id[SUDS_LONGSTATID_SIZE];         // the DescripTrace's, else the
                                                   // structures' gathered here
    int32_t station_comp_position;                 // -1 when none
    int32_t instrument_position;                   // -1 when none
    int32_t p_feature_position;                    // existing P Feature, -1 when none
    int32_t s_feature_position;                    // existing S Feature, -1 when none
    int32_t coda_feature_position;                 // existing coda Feature, -1 when none
    int32_t descrip_trace_position;                // -1 when none
    EpochTime begin_time;                          // initial sample time + correction
    int32_t samples;                               // sample count to read and pick
    float rate;                                    // samples per second + correction
    char data_type;                                // sample letter
    uint8_t p_slot[FEATURE_BODY_SIZE];             // P pick (phase 0: none)
    uint8_t s_slot[FEATURE_BODY_SIZE];             // S Feature as indexed, never written
    uint8_t coda_slot[FEATURE_BODY_SIZE];          // coda end (phase 0: none)
    // Beyond the index proper: what reading needs to stay inside the file,
    // and where the file first names the channel (the order of traces that
    // begin together).
    int32_t data_length;                           // bytes of the DescripTrace's data block
    int32_t first_position;                        // of the first structure of the channel
};

extern PickerSettings picker_settings;
extern int16_t input_fd;                 // SUDS descriptor of the input file
extern SudsStructBuffer struct_buffer;   // every structure passes through here
extern int32_t pick_timestamp;           // local time of the run, whole seconds

// Sets every field of picker_settings to its built-in default.
void set_picker_defaults(void);

// Reads the [NESKAR] section of the INI file at ini_path into
// picker_settings; a missing file warns and keeps the defaults. A value that
// is refused (not a number that fits its field; a trigger or detrigger ratio
// that is not positive or gives no finite threshold line) warns and keeps
// the value in force. Returns 1.
int16_t read_picker_ini(const char *ini_path);

// The whole run on picker_settings.input_path: index, pick, save. Returns 1,
// or 0 after a failure whose message has been printed.
int16_t run_picker(void);

// Builds the index of the open input file into *traces (a malloc'd array the
// caller frees), sorted by begin time (records that begin together stay in
// the order the file first names their channels). Returns the count, 0 after
// a printed failure or for a file without any gathered structure.
int16_t index_input_file(PickTrace **traces);

// Sort order of the index: -1, 0 or 1 by ascending begin time.
int compare_trace_begin(const void *first, const void *second);

// Returns the record whose key equals the StationIdentifier at the start of
// struct_buffer's body and whose long identifier equals the one that
// structure holds (long_station_ids_equal), appending one with both when
// there is none; null after a printed allocation failure.
PickTrace *find_or_add_pick_trace(PickTrace **traces, int16_t *count);

// Appends one initialised record (positions -1, unset begin time, slots at
// the Feature defaults). Returns 1, or 0 after printing the memory error.
int16_t grow_pick_traces(PickTrace **traces, int16_t *count);

// Reads trace->samples samples of the record's DescripTrace into samples
// (owned by the caller, at least that many floats). The data type must be a
// known letter and the count must fit the data block (run_picker checks
// both). Returns 1, or 0 after printing the SUDS message.
int16_t read_trace_samples(PickTrace *trace, float *samples);

// Writes the picks made this run back into the input file, which guard
// holds: existing Features in place, new ones appended; closes the file.
// A file that does not end with a whole structure is not written to. Returns
// 1, or 0 after a printed failure (the file then put back as guard found it).
int16_t save_picks(int16_t count, PickTrace *traces, SudsGuard *guard);

// Picks one trace: P onset, weight and coda end into the record's P and coda
// slots (whose observed phases the caller has set to 0). Returns 1 when a P
// pick was made, else 0.
int16_t pick_trace(const float *samples, PickTrace *trace);

// Returns the whole samples in seconds at rate: the float32 product
// truncated toward zero, held inside int32 for any setting (0 for NaN).
int32_t samples_in_seconds(float rate, float seconds);

// Advances the STA/LTA filter by step k (samples k and k+1; step 0 resets
// it) and returns the STA/LTA ratio. pick_trace sets the coefficients.
float sta_lta_step(const float *samples, int32_t k, int16_t triggered, float x_step);

// The signal-to-noise ratio around onset and its weight character '0' to
// '4'; *ratio and *noise_level receive the ratio and the noise level.
char signal_to_noise_weight(const PickTrace *trace, const float *samples, int32_t onset,
                            float *ratio, float *noise_level);

// Searches the coda end after onset against noise_level. Returns 1 with its
// time in *coda_time, or 0 with the unset time there.
int16_t find_coda_end(const PickTrace *trace, const float *samples, int32_t onset,
                      float noise_level, EpochTime *coda_time);

// Display (/D): begins the trace's plot and draws its header and waveform.
void draw_trace(const PickTrace *trace, const float *samples);

// Display: the scale of the ratio curve, plot units per unit of ratio, that
// puts three times trigger_ratio at the triggered level.
float ratio_display_scale(float trigger_ratio);

// Returns 1 when the scale of trigger_ratio and both threshold lines that
// draw_ratio_start draws with these ratios are finite, else 0.
int16_t ratio_lines_finite(float trigger_ratio, float detrigger_ratio);

// Display: the thresholds at step 0 of a trace, then one ratio step.
void draw_ratio_start(void);
void draw_ratio_step(int32_t k, float x_step, int16_t triggered, float ratio);

// Display: the signal-to-noise text of a pick.
void draw_signal_noise(float ratio);

// Display: the P and coda lines and the result text, the wait for the user
// and the end of the plot.
void draw_pick_result(const PickTrace *trace, const float *samples);

// Display: 1 while every plot that draw_pick_result ended was shown,
// printed or kept as the plotting library's settings say (also before the
// first), 0 once one could not be (the library has said why).
int16_t picker_display_succeeded(void);

// The name of a record for messages and the display: its long identifier's
// text when that has a station part, else the key's station name (at most
// five characters). out holds at least STATION_ID_TEXT_SIZE characters.
const char *pick_trace_name(const PickTrace *trace, char *out);
