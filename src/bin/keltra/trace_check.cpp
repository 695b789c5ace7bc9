// The timing of a DescripTrace with its corrections folded in, and the test
// that refuses, with its message, traces the trimming arithmetic has no value
// for.
#include <cmath>

#include "keltra.h"

namespace {

// Sample bytes by data type letter; letters not listed cannot be trimmed.
struct SampleSize {
    char letter;
    int32_t bytes;
};
const SampleSize SAMPLE_SIZES[] = {
    {'2', 4}, {'l', 4}, {'i', 2}, {'q', 2}, {'s', 2}, {'u', 2},
};

// Reads the timing of the DescripTrace body.
TraceTiming read_trace_timing(const uint8_t *body)
{
    TraceTiming timing;
    timing.start = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                   suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
    timing.rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                  suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
    timing.samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    timing.sample_size = 0;
    char letter = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    for (const SampleSize &size : SAMPLE_SIZES) {
        if (size.letter == letter)
            timing.sample_size = size.bytes;
    }
    return timing;
}

// Returns nullptr when the timing can be trimmed, else the reason.
const char *trace_timing_fault(const TraceTiming &timing)
{
    if (timing.sample_size == 0)
        return "unknown data type";
    if (!(timing.rate > 0.0f) || !std::isfinite(timing.rate))
        return "sample rate not above 0";
    if (!std::isfinite(timing.start))
        return "bad initial sample time";
    if (timing.samples < 0)
        return "negative number of samples";
    return nullptr;
}

}  // namespace

bool read_trimmable_timing(const uint8_t *body, const char *path, TraceTiming *timing)
{
    *timing = read_trace_timing(body);
    const char *fault = trace_timing_fault(*timing);
    if (fault == nullptr)
        return true;
    trim_error("\n\nERROR: %s, station %.5s, in: %s\n", fault,
               reinterpret_cast<const char *>(body + SUDS_STATID_STATION), path);
    return false;
}
