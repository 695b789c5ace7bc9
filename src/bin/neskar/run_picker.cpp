// The run: open the input for reading and writing, index it, pick each
// usable trace in order of begin time, print or show the result, then save
// the picks. Traces that cannot be picked are skipped with a warning.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "neskar.h"
#include "sample_format.h"
#include "timeutil.h"

namespace {

// Shortest allocation that is still cut down rather than given up; a
// failed one is halved.
constexpr int32_t MIN_TRUNCATED_SAMPLES = 1024;

// Length of a SEED channel code: band, instrument and orientation letters.
constexpr size_t SEED_CHANNEL_CODE_LENGTH = 3;

bool is_vertical_letter(char letter)
{
    return letter == 'V' || letter == 'v' || letter == 'Z' || letter == 'z' || letter == 'U' ||
           letter == 'u';
}

// A trace whose long component is a SEED channel code (MORIVAN keeps the
// band letter as its component letter: H for HHZ, HHN and HHE) is vertical
// by the code's orientation letter; any other by its component letter.
bool is_vertical(const PickTrace *trace)
{
    const char *long_component =
        reinterpret_cast<const char *>(trace->long_id + SUDS_LONGSTATID_COMPONENT);
    size_t length = strnlen(long_component, SUDS_LONGSTATID_COMPONENT_LENGTH - 1);
    if (length == SEED_CHANNEL_CODE_LENGTH)
        return is_vertical_letter(long_component[SEED_CHANNEL_CODE_LENGTH - 1]);
    return is_vertical_letter(static_cast<char>(trace->key[SUDS_STATID_COMPONENT]));
}

// Bytes per sample of a data type letter, 0 when the letter is unknown.
int32_t sample_width(char data_type)
{
    SampleFormat kept = sample_format;
    sample_format = SampleFormat{};
    set_sample_format(data_type);
    int32_t width = sample_format.bytes_per_sample;
    sample_format = kept;
    return width;
}

// Tests what the file says of a trace before anything is allocated or read:
// a known data type, a positive finite rate, a finite begin time, at least 2
// samples, and a count
// that its data block holds (a larger count is lowered with a warning).
// Returns true when the trace can be picked.
bool trace_is_usable(PickTrace *trace)
{
    char name[STATION_ID_TEXT_SIZE];
    pick_trace_name(trace, name);
    int32_t width = sample_width(trace->data_type);
    if (width == 0) {
        unsigned char letter = static_cast<unsigned char>(trace->data_type);
        console_printf("\nWARNING: %s: unknown data type 0x%02X, trace skipped\n", name, letter);
        return false;
    }
    if (!std::isfinite(trace->rate) || !(trace->rate > 0.0f)) {
        console_printf("\nWARNING: %s: bad sample rate, trace skipped\n", name);
        return false;
    }
    if (!std::isfinite(trace->begin_time)) {
        console_printf("\nWARNING: %s: bad begin time, trace skipped\n", name);
        return false;
    }
    int32_t fitting = trace->data_length / width;
    if (trace->samples > fitting) {
        console_printf("\nWARNING: %s: %ld samples do not fit the data block, using %ld\n", name,
                       static_cast<long>(trace->samples), static_cast<long>(fitting));
        trace->samples = fitting;
    }
    if (trace->samples < 2) {
        console_printf("\nWARNING: %s: %ld samples, trace skipped\n", name,
                       static_cast<long>(trace->samples));
        return false;
    }
    return true;
}

// How many samples the file still holds after the trace's DescripTrace, as
// many as the trace has when the file's size cannot be had; -1 after
// printing the failure to read the DescripTrace.
int64_t samples_in_file(const PickTrace *trace)
{
    if (suds_seek(input_fd, trace->descrip_trace_position) != 1 ||
        suds_read_struct(input_fd, &struct_buffer) != 1) {
        console_printf("\n%s\n", suds_error_text());
        return -1;
    }
    int32_t data_position = suds_tell(input_fd);
    struct stat file_status;
    if (data_position < 0 || stat(picker_settings.input_path, &file_status) != 0)
        return trace->samples;
    int64_t bytes_left = static_cast<int64_t>(file_status.st_size) - data_position;
    return std::max<int64_t>(bytes_left, 0) / sample_width(trace->data_type);
}

// Allocates the sample array of a trace, halving the request while memory
// is short. A data block that the file cuts short is asked for no further
// than one sample beyond the file's end, so that its read meets the end of
// the file as the whole block's would, without claiming memory the file
// cannot fill. Returns the array, or null after printing the failure.
float *allocate_samples(PickTrace *trace)
{
    int64_t held = samples_in_file(trace);
    if (held < 0)
        return nullptr;
    if (held < trace->samples)
        trace->samples = static_cast<int32_t>(held) + 1;
    int32_t wanted = trace->samples;
    int32_t n = wanted;
    for (;;) {
        float *samples = static_cast<float *>(malloc(static_cast<size_t>(n) * sizeof(float)));
        if (samples != nullptr) {
            if (n < wanted) {
                // The key's station name fills its five characters unterminated.
                console_printf("\nWARNING: %.5s waveform truncated from %ld to %ld samples\n",
                               reinterpret_cast<const char *>(trace->key + SUDS_STATID_STATION),
                               static_cast<long>(wanted), static_cast<long>(n));
                trace->samples = n;
            }
            return samples;
        }
        if (n == wanted)
            console_printf("\nWARNING: Not enough memory for entire waveform, truncating...");
        if (n < MIN_TRUNCATED_SAMPLES) {
            console_printf("\nERROR: Unable to allocate waveform data memory!\n");
            return nullptr;
        }
        n /= 2;
    }
}

// Picks one trace and prints or shows the result. Returns 1, or 0 after a
// printed failure.
int16_t pick_one_trace(PickTrace *trace)
{
    float *samples = allocate_samples(trace);
    if (samples == nullptr)
        return 0;
    if (!read_trace_samples(trace, samples)) {
        free(samples);
        return 0;
    }
    if (picker_settings.display_flag)
        draw_trace(trace, samples);
    int16_t picked = pick_trace(samples, trace);
    if (picker_settings.display_flag) {
        draw_pick_result(trace, samples);
    } else if (picked) {
        char name[STATION_ID_TEXT_SIZE];
        console_printf("%s %s %c\n", pick_trace_name(trace, name),
                       format_time(suds_load_double(trace->p_slot + SUDS_FEATURE_PHASE_TIME), 10),
                       static_cast<char>(trace->p_slot[SUDS_FEATURE_TIMING_QUALITY]));
    }
    free(samples);
    return 1;
}

}  // namespace

const char *pick_trace_name(const PickTrace *trace, char *out)
{
    if (trace->long_id[SUDS_LONGSTATID_STATION] != '\0')
        return format_long_station_id(out, trace->long_id);
    // A five-character station name has no terminator of its own.
    memcpy(out, trace->key + SUDS_STATID_STATION, SUDS_STATID_STATION_LENGTH);
    out[SUDS_STATID_STATION_LENGTH] = '\0';
    return out;
}

int16_t run_picker(void)
{
    // Held against other runs from the index to the last pick saved, so
    // that two runs on one file never both append the same picks.
    SudsGuard guard;
    if (!suds_guard_hold(&guard, picker_settings.input_path)) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    input_fd = suds_guard_open(&guard, SUDS_MODE_READ_WRITE);
    if (input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        suds_guard_release(&guard);
        return 0;
    }
    PickTrace *traces = nullptr;
    int16_t count = index_input_file(&traces);
    if (count == 0) {
        console_printf("\nERROR: Input file contains no waveform data: %s\n",
                       picker_settings.input_path);
        free(traces);
        suds_close(input_fd);
        suds_guard_release(&guard);
        return 0;
    }

    console_printf("Picking...\n");
    bool any_trace = false;
    bool any_vertical = false;
    for (int16_t i = 0; i < count; ++i) {
        PickTrace *trace = &traces[i];
        // Only what this run picks is ever written: Features of traces that
        // are passed over stay as the file holds them.
        suds_store_int16(trace->p_slot + SUDS_FEATURE_PHASE, 0);
        suds_store_int16(trace->coda_slot + SUDS_FEATURE_PHASE, 0);
        bool has_trace = trace->descrip_trace_position >= 0;
        bool vertical = is_vertical(trace);
        any_trace = any_trace || has_trace;
        any_vertical = any_vertical || (has_trace && vertical);
        if (picker_settings.verticals_only && !vertical)
            continue;
        if (!has_trace || !trace_is_usable(trace))
            continue;
        if (!pick_one_trace(trace)) {
            free(traces);
            suds_close(input_fd);
            suds_guard_release(&guard);
            return 0;
        }
    }

    // Without this a file of horizontals alone ends as if nothing were wrong.
    if (picker_settings.verticals_only && any_trace && !any_vertical)
        console_printf("\nWARNING: No vertical component found, /A picks all components\n");
    console_printf("Saving phase data...\n");
    int16_t saved = save_picks(count, traces, &guard);
    free(traces);
    suds_guard_release(&guard);
    return saved;
}
