// Joining one channel's two traces: trace 1, then zero samples for a short
// gap or trace 2 cut by the overlap, then trace 2, written as one trace
// under trace 1's DescripTrace. Traces that cannot be joined soundly leave
// trace 1 alone in the output, with a warning. What becomes of a pair is
// planned first, so that the output's size is known before it is written.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "feldrin.h"

namespace {

// Sample counts beyond this are refused before any 64-bit product is formed.
constexpr double SAMPLE_COUNT_LIMIT = 1e15;

// Bytes of one sample: 2 for the 16-bit letters, 8 for doubles, else 4.
int32_t join_sample_size(char letter)
{
    switch (letter) {
    case 'i':
    case 'q':
    case 's':
    case 'u':
        return 2;
    case 'd':
        return 8;
    default:
        return 4;
    }
}

// The last sample (up to 8 bytes) of a run of bytes read piece by piece.
struct LastSample {
    int32_t size;
    uint8_t bytes[8];
};

void note_last_sample(LastSample *last, const uint8_t *data, int32_t length)
{
    if (length >= last->size) {
        memcpy(last->bytes, data + length - last->size, last->size);
        return;
    }
    memmove(last->bytes, last->bytes + length, last->size - length);
    memcpy(last->bytes + last->size - length, data, length);
}

int64_t sample_value(const LastSample &sample)
{
    if (sample.size == 2)
        return suds_load_int16(sample.bytes);
    if (sample.size == 4)
        return suds_load_int32(sample.bytes);
    return static_cast<int64_t>(suds_load_uint32(sample.bytes)) |
           (static_cast<int64_t>(suds_load_uint32(sample.bytes + 4)) << 32);
}

// Reads nbytes from fd piece by piece and notes their last sample; copies
// them to the output unless discard is set. Returns false after reporting.
bool pass_samples(int16_t fd, int64_t nbytes, bool discard, uint8_t *piece, LastSample *last)
{
    while (nbytes > 0) {
        int32_t size = nbytes < JOIN_PIECE ? static_cast<int32_t>(nbytes) : JOIN_PIECE;
        if (suds_read_data(fd, piece, size) != 1 ||
            (!discard && suds_write_data(join_output, piece, size) != 1)) {
            join_log_printf("%s\n", suds_error_text());
            return false;
        }
        note_last_sample(last, piece, size);
        nbytes -= size;
    }
    return true;
}

// Writes count zero samples of sample_size bytes.
bool write_zero_samples(int64_t count, int32_t sample_size, uint8_t *piece)
{
    memset(piece, 0, JOIN_PIECE);
    for (int64_t left = count * sample_size; left > 0;) {
        int32_t size = left < JOIN_PIECE ? static_cast<int32_t>(left) : JOIN_PIECE;
        if (suds_write_data(join_output, piece, size) != 1) {
            join_log_printf("%s\n", suds_error_text());
            return false;
        }
        left -= size;
    }
    return true;
}

// The sample count of a trace, bounded by its data block.
int32_t samples_in_block(const JoinTrace &trace, int32_t sample_size)
{
    int32_t in_block = trace.data_length / sample_size;
    if (trace.samples >= 0 && trace.samples <= in_block)
        return trace.samples;
    return trace.samples < 0 ? 0 : in_block;
}

// Warns when a trace's count was bounded by its data block.
void warn_of_bounded_count(const JoinTrace &trace, int32_t samples, const char *name,
                           const char *suffix, int trace_number)
{
    if (samples == trace.samples)
        return;
    join_log_printf("WARNING: Station %.5s%s, trace %d has %ld samples, data for %ld\n", name,
                    suffix, trace_number, static_cast<long>(trace.samples),
                    static_cast<long>(samples));
}

void report_mismatch(const char *name, const char *suffix, int32_t samples1,
                     const LastSample &last1, int64_t overlap, const LastSample &first_left_out)
{
    int64_t value1 = sample_value(last1);
    int64_t value2 = sample_value(first_left_out);
    if (value1 == value2)
        return;
    if (last1.size == 2)
        join_log_printf("WARNING: station: %.5s%s, sample mismatch: %ld:%d %ld:%d\n",
                        name, suffix, static_cast<long>(samples1), static_cast<int>(value1),
                        static_cast<long>(overlap), static_cast<int>(value2));
    else if (last1.size == 4)
        join_log_printf("WARNING: station: %.5s%s, sample mismatch: %ld:%ld %ld:%ld\n",
                        name, suffix, static_cast<long>(samples1), static_cast<long>(value1),
                        static_cast<long>(overlap), static_cast<long>(value2));
    else
        join_log_printf("WARNING: station: %.5s%s, sample mismatch: %ld:%lld %ld:%lld\n",
                        name, suffix, static_cast<long>(samples1), static_cast<long long>(value1),
                        static_cast<long>(overlap), static_cast<long long>(value2));
}

// True when trace 2 starts more than the padding window after trace 1 ends.
// A gap of whole samples is measured in samples: one exactly as long as the
// window (one sample at 0.1 samples a second under the default) must not
// come out longer through the rounding of the times and the rate.
bool gap_exceeds_window(const JoinTrace &trace1, const JoinTrace &trace2, double gap)
{
    if (!(gap > join_padding_window))
        return false;
    double rate = trace1.rate;
    if (!(rate > 0.0) || !std::isfinite(rate))
        return true;
    bool whole_samples = false;
    double gap_samples = samples_between(rate, trace1.end, trace2.start, &whole_samples);
    return !whole_samples || gap_samples - join_padding_window * rate >=
                                 whole_sample_margin(rate, trace1.end, trace2.start);
}

// What becomes of one channel's two traces, decided before anything is
// written, so that the size of the whole output is known beforehand.
enum class JoinStep {
    EARLIER,           // trace 2 starts before trace 1: trace 1 alone
    BEYOND_WINDOW,     // the gap exceeds the padding window: trace 1 alone
    BAD_RATE,          // trace 1 alone
    TIMES_NOT_FINITE,  // trace 1 alone
    TYPES_DIFFER,      // trace 1 alone
    RATES_DIFFER,      // trace 1 alone
    TOO_LONG,          // the joined trace cannot be written: the run fails
    OVERLAP_TOO_LONG,  // trace 1 alone
    JOIN,
};

struct JoinPlan {
    JoinStep step;
    double gap;           // seconds from trace 1's end to trace 2's start
    int32_t sample_size;  // the rest is set from TOO_LONG on
    int32_t samples1;     // counts bounded by the data blocks
    int32_t samples2;
    bool whole_samples;   // the gap is a whole number of samples
    int64_t n;            // samples padded (> 0) or left out of trace 2 (< 0)
    int64_t total;        // samples of the joined trace
};

JoinPlan plan_join(const JoinTrace &trace1, const JoinTrace &trace2)
{
    JoinPlan plan = {};
    plan.gap = trace2.start - trace1.end;
    const float rate = trace1.rate;
    if (trace1.start > trace2.start)
        plan.step = JoinStep::EARLIER;
    else if (gap_exceeds_window(trace1, trace2, plan.gap))
        plan.step = JoinStep::BEYOND_WINDOW;
    else if (!(rate > 0.0f) || !std::isfinite(rate))
        plan.step = JoinStep::BAD_RATE;
    else if (!std::isfinite(plan.gap))
        plan.step = JoinStep::TIMES_NOT_FINITE;
    else if (trace2.data_type != trace1.data_type)
        plan.step = JoinStep::TYPES_DIFFER;
    // Trace 2's samples would be stamped at trace 1's rate.
    else if (trace2.rate != rate)
        plan.step = JoinStep::RATES_DIFFER;
    else
        plan.step = JoinStep::JOIN;
    if (plan.step != JoinStep::JOIN)
        return plan;

    plan.sample_size = join_sample_size(trace1.data_type);
    plan.samples1 = samples_in_block(trace1, plan.sample_size);
    plan.samples2 = samples_in_block(trace2, plan.sample_size);
    // A gap or overlap of whole samples (within the rounding of the times)
    // pads or drops exactly that many; any other is rounded as it always
    // was, below one sample to none, and warned of when written.
    double gap_samples = samples_between(rate, trace1.end, trace2.start, &plan.whole_samples);
    if (plan.whole_samples || std::fabs(plan.gap) >= 1.0 / rate) {
        if (!(std::fabs(gap_samples) < SAMPLE_COUNT_LIMIT)) {
            plan.step = JoinStep::TOO_LONG;
            return plan;
        }
        plan.n = static_cast<int64_t>(std::round(gap_samples));
    }
    if (-plan.n > plan.samples2) {
        plan.step = JoinStep::OVERLAP_TOO_LONG;
        return plan;
    }
    plan.total = plan.samples1 + plan.n + plan.samples2;
    if (plan.total * plan.sample_size > INT32_MAX)
        plan.step = JoinStep::TOO_LONG;
    return plan;
}

}  // namespace

int64_t joined_trace_bytes(const JoinStation *station)
{
    const JoinTrace &trace1 = station->trace1;
    const JoinTrace &trace2 = station->trace2;
    if (trace1.position == JOIN_NO_TRACE && trace2.position == JOIN_NO_TRACE)
        return 0;
    const int64_t header = SUDS_TAG_SIZE + suds_struct_size[SudsType::DescripTrace];
    if (trace1.position == JOIN_NO_TRACE)
        return header + trace2.data_length;
    if (trace2.position == JOIN_NO_TRACE)
        return header + trace1.data_length;
    JoinPlan plan = plan_join(trace1, trace2);
    if (plan.step == JoinStep::JOIN)
        return header + plan.total * plan.sample_size;
    // The run ends at a trace that cannot be joined; nothing is written of it.
    if (plan.step == JoinStep::TOO_LONG)
        return 0;
    return header + trace1.data_length;
}

bool join_traces(JoinSession *session)
{
    static uint8_t piece[JOIN_PIECE];
    const JoinStation *station = session->current;
    const JoinTrace &trace1 = station->trace1;
    const JoinTrace &trace2 = station->trace2;
    const char *name = reinterpret_cast<const char *>(station->key + SUDS_STATID_STATION);
    char suffix[JOIN_SUFFIX_SIZE];
    snprintf(suffix, sizeof suffix, "%s", join_channel_suffix(station));

    const JoinPlan plan = plan_join(trace1, trace2);
    if (plan.step == JoinStep::EARLIER) {
        join_log_printf("WARNING: Station %.5s%s, trace 2 earlier than trace 1\n", name, suffix);
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    }
    if (plan.step == JoinStep::BEYOND_WINDOW) {
        join_log_printf("WARNING: Station %.5s%s, trace 1 LST to trace 2 IST exceeds window!\n",
                        name, suffix);
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    }

    SudsStructBuffer buf;
    if (suds_seek(session->input1, trace1.position) != 1 ||
        suds_read_struct(session->input1, &buf) != 1) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    const float rate = trace1.rate;
    switch (plan.step) {
    case JoinStep::BAD_RATE:
        join_log_printf("WARNING: Station %.5s%s, sample rate %g, trace 1 copied alone\n", name,
                        suffix, static_cast<double>(rate));
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    case JoinStep::TIMES_NOT_FINITE:
        join_log_printf("WARNING: Station %.5s%s, trace times not finite, trace 1 copied alone\n",
                        name, suffix);
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    case JoinStep::TYPES_DIFFER:
        join_log_printf("WARNING: Station %.5s%s, data types %c and %c, trace 1 copied alone\n",
                        name, suffix, trace1.data_type, trace2.data_type);
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    case JoinStep::RATES_DIFFER:
        join_log_printf("WARNING: Station %.5s%s, sample rates %g and %g, trace 1 copied alone\n",
                        name, suffix, static_cast<double>(rate),
                        static_cast<double>(trace2.rate));
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    default:
        break;
    }
    const int32_t sample_size = plan.sample_size;
    const int32_t samples1 = plan.samples1;
    const int32_t samples2 = plan.samples2;
    warn_of_bounded_count(trace1, samples1, name, suffix, 1);
    warn_of_bounded_count(trace2, samples2, name, suffix, 2);
    const int64_t n = plan.n;
    if (plan.step == JoinStep::TOO_LONG) {
        join_log_printf("ERROR: Station %.5s%s, joined trace too long\n", name, suffix);
        return false;
    }
    if (plan.step == JoinStep::OVERLAP_TOO_LONG) {
        join_log_printf("WARNING: Station %.5s%s, overlap of %lld samples longer than trace 2, "
                        "trace 1 copied alone\n",
                        name, suffix, static_cast<long long>(-n));
        return copy_trace_unchanged(session->input1, trace1.position, station, piece);
    }
    const int64_t total = plan.total;

    join_log_printf("Joining: %.5s:%c%s", name,
                    static_cast<char>(station->key[SUDS_STATID_COMPONENT]), suffix);
    if (n > 0)
        join_log_printf(" %.2f second padding.\n", n / static_cast<double>(rate));
    else if (n < 0)
        join_log_printf(" %.2f second overlap.\n", -n / static_cast<double>(rate));
    else
        join_log_printf(" matched up.\n");
    if (!plan.whole_samples) {
        double off_by = n / static_cast<double>(rate) - plan.gap;
        join_log_printf("WARNING: Station %.5s%s, trace 2 is no whole number of samples from "
                        "trace 1: its samples stand %.6f seconds %s\n",
                        name, suffix, std::fabs(off_by), off_by < 0.0 ? "early" : "late");
    }

    suds_store_int32(buf.body + SUDS_DESCRIPTRACE_SAMPLES, static_cast<int32_t>(total));
    buf.data_length = static_cast<int32_t>(total * sample_size);
    if (suds_write_struct(join_output, &buf) != 1) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    LastSample last1 = {sample_size, {}};
    if (!pass_samples(session->input1, int64_t{samples1} * sample_size, false, piece, &last1))
        return false;
    if (n > 0 && !write_zero_samples(n, sample_size, piece))
        return false;

    if (suds_seek(session->input2, trace2.position) != 1 ||
        suds_read_struct(session->input2, &buf) != 1) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    int64_t left_out = n < 0 ? -n : 0;
    LastSample last_left_out = {sample_size, {}};
    LastSample last2 = {sample_size, {}};
    if (!pass_samples(session->input2, left_out * sample_size, true, piece, &last_left_out) ||
        !pass_samples(session->input2, (samples2 - left_out) * sample_size, false, piece, &last2))
        return false;
    if (n <= -2 && samples1 > 0)
        report_mismatch(name, suffix, samples1, last1, left_out, last_left_out);
    return true;
}
