// The run: open the input for reading and writing, index it, pick each
// usable trace in order of begin time, print or show the result, then save
// the picks. Traces that cannot be picked are skipped with a warning.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "neskar.h"
#include "sample_format.h"
#include "timeutil.h"

namespace {

// Shortest allocation that is still cut down rather than given up, and the
// step by which a trace is shortened when memory is short.
constexpr int32_t MIN_TRUNCATED_SAMPLES = 1024;
constexpr int32_t TRUNCATION_STEP = 128;

bool is_vertical(const PickTrace *trace)
{
    char component = static_cast<char>(trace->key[SUDS_STATID_COMPONENT]);
    return component == 'V' || component == 'v' || component == 'Z' || component == 'z' ||
           component == 'U' || component == 'u';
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

// Allocates the sample array of a trace, shortening the trace by 128
// samples at a time while memory is short. Returns the array, or null after
// printing the memory error.
float *allocate_samples(PickTrace *trace)
{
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
        n -= TRUNCATION_STEP;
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
    input_fd = suds_open(picker_settings.input_path, SUDS_MODE_READ_WRITE);
    if (input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    PickTrace *traces = nullptr;
    int16_t count = index_input_file(&traces);
    if (count == 0) {
        console_printf("\nERROR: Input file contains no waveform data: %s\n",
                       picker_settings.input_path);
        free(traces);
        suds_close(input_fd);
        return 0;
    }

    console_printf("Picking...\n");
    for (int16_t i = 0; i < count; ++i) {
        PickTrace *trace = &traces[i];
        // Only what this run picks is ever written: Features of traces that
        // are passed over stay as the file holds them.
        suds_store_int16(trace->p_slot + SUDS_FEATURE_PHASE, 0);
        suds_store_int16(trace->coda_slot + SUDS_FEATURE_PHASE, 0);
        if (picker_settings.verticals_only && !is_vertical(trace))
            continue;
        if (trace->descrip_trace_position < 0 || !trace_is_usable(trace))
            continue;
        if (!pick_one_trace(trace)) {
            free(traces);
            suds_close(input_fd);
            return 0;
        }
    }

    console_printf("Saving phase data...\n");
    int16_t saved = save_picks(count, traces);
    free(traces);
    return saved;
}
