// How each trace meets KELTRA's window: the samples padded in front and
// behind, the bytes cut, the true time of its first written sample, the
// warning for a trace that lies outside the window, and the size of the
// whole output, all known before the output is created.
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "keltra.h"

namespace {

// Largest sample count worked with before the 32-bit test; keeps every
// product in 64 bits.
constexpr double SAMPLE_COUNT_LIMIT = 1e15;

// Samples at rate from time from to time to: truncated toward zero unless
// on the sample grid (*on_grid). Returns false when the count is not a
// finite number of workable size.
bool edge_samples(double rate, double from, double to, int64_t *count, bool *on_grid)
{
    double samples = samples_between(rate, from, to, on_grid);
    double whole = *on_grid ? samples : std::trunc(samples);
    if (!(std::fabs(whole) < SAMPLE_COUNT_LIMIT))
        return false;
    *count = static_cast<int64_t>(whole);
    return true;
}

}  // namespace

bool plan_trace(const TraceTiming &timing, int32_t data_length, TracePlan *plan)
{
    double rate = timing.rate;
    double trace_end = timing.start + timing.samples / rate;
    int64_t lead = 0;
    int64_t tail = 0;
    bool lead_on_grid = false;
    bool tail_on_grid = false;
    if (!edge_samples(rate, window_ist, timing.start, &lead, &lead_on_grid) ||
        !edge_samples(rate, trace_end, window_lst, &tail, &tail_on_grid))
        return false;
    // The first sample written lies lead samples before the trace's start:
    // a pad, or with a negative lead the first sample kept after the cut. A
    // trace on IST's grid is stamped IST itself, which that time stands for.
    plan->first_time = lead_on_grid ? window_ist : timing.start - lead / rate;

    const int64_t size = timing.sample_size;
    plan->cut = lead < 0 ? -lead * size : 0;
    plan->lead = lead < 0 ? 0 : lead;
    int64_t dropped = tail < 0 ? -tail * size : 0;
    plan->tail = tail < 0 ? 0 : tail;
    int64_t kept = static_cast<int64_t>(data_length) - plan->cut - dropped;
    // A trace of which not one sample would be written, pad samples only,
    // lies outside the window as much as one that ends before it starts.
    plan->in_window = kept >= size;
    if (!plan->in_window)
        return true;
    // A partial sample at the end of the block would put the output out of step.
    plan->kept = kept - kept % size;
    int64_t samples = plan->kept / size + plan->tail + plan->lead;
    return samples * size <= INT32_MAX;
}

namespace {

// Looks at every trace against the window: warns of each that lies outside
// it, counts those in it and adds the bytes each of those will take to
// *output_bytes. Returns false after printing the error for a trace whose
// sample count does not fit.
bool plan_every_trace(int32_t *in_window, int64_t *output_bytes)
{
    for (int32_t i = 0; i < trim_trace_count; ++i) {
        const TrimTrace &trace = trim_traces[i];
        const char *path = trim_settings.file_names[trace.input_index];
        TracePlan plan;
        if (!plan_trace(trace.timing, trace.data_length, &plan)) {
            trim_error("\n\nERROR: sample count does not fit, station %.5s, in: %s\n",
                       trace.station, path);
            return false;
        }
        if (plan.in_window) {
            ++*in_window;
            int64_t size = trace.timing.sample_size;
            int64_t samples = plan.kept / size + plan.tail + plan.lead;
            *output_bytes += SUDS_TAG_SIZE + suds_struct_size[SudsType::DescripTrace] +
                             samples * size;
            continue;
        }
        trim_error("WARNING: Station %.5s, component %c, lies outside the window, "
                   "left out, in: %s\n",
                   trace.station, trace.component, path);
    }
    return true;
}

}  // namespace

bool check_traces_in_window(void)
{
    int32_t in_window = 0;
    int64_t output_bytes = trim_copied_bytes;
    bool planned = plan_every_trace(&in_window, &output_bytes);
    // A file without any trace has nothing to lose: its other structures are copied as before.
    bool any_trace = trim_trace_count > 0;
    free(trim_traces);
    trim_traces = nullptr;
    trim_trace_count = 0;
    if (!planned)
        return false;
    if (any_trace && in_window == 0) {
        trim_error("ERROR: No trace lies in the window, no output written!\n");
        return false;
    }
    // Known before the output is created: a SUDS file cannot address more.
    if (output_bytes > SUDS_MAX_FILE_BYTES) {
        trim_error("ERROR: Output file would be %lld bytes, more than a SUDS file can hold "
                   "(%lld), no output written: %s\n",
                   static_cast<long long>(output_bytes),
                   static_cast<long long>(SUDS_MAX_FILE_BYTES), trim_output_path());
        return false;
    }
    return true;
}
