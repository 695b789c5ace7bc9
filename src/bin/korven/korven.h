// KORVEN's shared declarations: the settings record, the period and damping
// tables, the converted trace, the spectra table and the steps of one run
// (settings, trace input, spectra, the run around the plot). The oscillator
// is cmpmax.h, the plot display.h.
#pragma once
#include <cstdint>

#include "paths.h"

constexpr char KORVEN_VERSION[] = "2.90";

constexpr int32_t STATION_TEXT_SIZE = 32;
constexpr int32_t MAX_PERIODS = 1024;
constexpr int32_t MAX_DAMPINGS = 8;

constexpr int32_t DEFAULT_BASELINE_SAMPLES = 200;
constexpr int16_t DEFAULT_PLOT_MODE = 2;
constexpr int16_t DEFAULT_SPECTRUM_TYPE = 2;

// The plot's grey line stands at this many sampling intervals.
constexpr float MARKER_SAMPLE_INTERVALS = 10.0f;

// Spectrum types of spectrum_type.
enum : int16_t {
    SPECTRUM_RELATIVE_DISPLACEMENT = 0,
    SPECTRUM_RELATIVE_VELOCITY = 1,
    SPECTRUM_PSEUDO_VELOCITY = 2,
    SPECTRUM_PSEUDO_ACCELERATION = 3,
};

// One record per run, owned by main and passed to every step.
struct SpectraSettings {
    char input_path[PLATFORM_PATH_MAX];  // full path of the SUDS input file
    char ini_path[PLATFORM_PATH_MAX];    // path of quorvel.ini
    char station[STATION_TEXT_SIZE];     // station text as typed
    int32_t num_samples;                 // samples in the converted trace
    float sample_rate;                   // samples per second of the trace
    int32_t baseline_samples;            // leading samples averaged for the baseline
    int16_t plot_mode;                   // 1 screen, 2 screen and file, 3 file
    int16_t differentiate;               // 1: first difference instead of baseline
    int16_t spectrum_type;               // SPECTRUM_*
    int16_t hardcopy;                    // 1 hardcopy command, 0 plot queue
};

// The converted trace and how the samples of its data type are stored.
struct WaveformSampleFormat {
    int32_t bytes_per_sample;  // 2 or 4
    double zero_offset;        // subtracted from 2-byte samples
    int16_t unsigned_words;    // 1: 2-byte samples are unsigned ('u')
    float *samples;            // num_samples converted samples, owned by main
};

// Natural periods (seconds) and damping ratios, defaults until the INI
// file replaces them; used in their stored order.
extern float period_values[MAX_PERIODS];
extern int16_t num_periods;
extern float damping_values[MAX_DAMPINGS];
extern int16_t num_dampings;

extern WaveformSampleFormat waveform_format;

// Row j: period j, column i: damping i; filled by compute_response_spectra.
extern float response_table[MAX_PERIODS][MAX_DAMPINGS];

// Puts the defaults of every setting (paths and station empty) into settings.
void set_default_settings(SpectraSettings *settings);

// Reads the [KORVEN] section of settings->ini_path into settings and the two
// tables. Returns 0 when the file cannot be opened (nothing printed, nothing
// changed), else 1. A period list that is not positive, finite and
// ascending, or a damping list outside 0 to below 1, is refused with a
// WARNING on standard error and the table keeps its defaults. A line longer
// than INI_LINE_MAX characters is cut there with a WARNING.
int16_t read_spectra_settings(SpectraSettings *settings);

// Sets bytes_per_sample, zero_offset and unsigned_words of waveform_format
// for a DescripTrace data type letter. Returns 1, or 0 for a letter that is
// not supported (nothing changed).
int set_waveform_sample_format(char letter);

// Compares a trace's 32-byte LongStationIdentifier with the wanted one
// (component, then station and network when wanted; case ignored, each over
// the wanted text's length). Returns 1 on a match and copies the trace's
// identifier over wanted, else 0.
int station_matches(uint8_t *wanted, const uint8_t *trace);

// Reads the first trace of settings->station from settings->input_path into
// waveform_format.samples (allocated here, freed by the caller), with the
// baseline removed or the first difference taken. Sets num_samples and
// sample_rate. A rate that is not positive, or whose sampling interval or
// grey line at MARKER_SAMPLE_INTERVALS intervals is not a finite single, is
// refused. Returns 1, or 0 after printing the error to standard error.
int16_t read_station_waveform(SpectraSettings *settings);

// Prints to standard error the error for a trace whose sample rate gives no
// usable spectra or plot.
void report_invalid_sample_rate(const SpectraSettings *settings);

// Fills response_table for every damping and period from the converted
// trace, printing the progress to standard output. Returns 1 when complete,
// 0 when ESC was pressed at the console.
int16_t compute_response_spectra(const SpectraSettings *settings);

// Returns 1 when at least one cell of response_table (num_periods rows,
// num_dampings columns) is finite, else 0.
int16_t response_table_has_finite_cell(void);

// The work of one run after start-up: plotting library, trace, spectra,
// plot, header texts, key wait and end of plot. Returns the exit code.
int korven_run(SpectraSettings *settings);
