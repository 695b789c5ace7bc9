// The picker's rules on hand-made traces whose filter values are exact binary
// fractions: trigger against settle time, equal ratios, minimum length and
// the end of the trace; weights from exact signal-to-noise ratios; the coda
// window sliding to its end and refused too near the end of the trace.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "neskar.h"

namespace {

// A record of n samples at rate, begun at time 1000.
PickTrace make_trace(int32_t n, float rate)
{
    PickTrace trace;
    memset(&trace, 0, sizeof trace);
    trace.samples = n;
    trace.rate = rate;
    trace.begin_time = 1000.0;
    return trace;
}

// At rate 1 with these settings step 0 of a unit step gives y = 1, c = 1,
// STA = 1 and LTA = 0.25: the ratio 4 exactly; a zero difference after it
// halves y, so the next triggered step has the ratio 4 * 0.25 = 1.
void exact_filter_settings(void)
{
    set_picker_defaults();
    picker_settings.high_pass = 0.25f;     // h = 0.5
    picker_settings.d_weight = 0.0f;
    picker_settings.short_term_avg = 2.0f; // cs = 1
    picker_settings.long_term_avg = 8.0f;  // cl = 0.25
    picker_settings.settle_time = 0.0f;
    picker_settings.minimum_length = 1.0f;
    picker_settings.trigger_ratio = 3.99f;
    picker_settings.detrigger_ratio = 0.5f;
}

int32_t picked_onset(const std::vector<float> &x, PickTrace *trace)
{
    if (!pick_trace(x.data(), trace))
        return -1;
    double phase_time = suds_load_double(trace->p_slot + SUDS_FEATURE_PHASE_TIME);
    return static_cast<int32_t>(phase_time - trace->begin_time);
}

struct TriggerCase {
    const char *what;
    std::vector<float> samples;
    float settle_time, minimum_length, trigger_ratio, detrigger_ratio;
    int32_t onset;  // -1: no pick
};

TEST(PickTrace, TriggerRules)
{
    const TriggerCase cases[] = {
        {"trigger on the only step: no step left", {0, 1}, 0, 0, 3.99f, 0.5f, -1},
        {"trigger step alone with minimum 1", {0, 1, 1}, 0, 1, 3.99f, 0.5f, 1},
        {"trigger step alone with minimum 0", {0, 1, 1}, 0, 0, 3.99f, 0.5f, 1},
        {"ratio equal to TRIGGER_RATIO starts nothing", {0, 1, 1}, 0, 1, 4.0f, 0.5f, -1},
        {"ratio equal to DETRIGGER_RATIO at the trigger", {0, 1, 1}, 0, 1, 3.99f, 4.0f, -1},
        {"step before the settle time", {0, 1, 1, 1}, 1, 1, 3.99f, 0.5f, -1},
        {"step at the settle time", {0, 0, 1, 1}, 1, 1, 3.99f, 0.5f, 2},
        {"triggered step equal to DETRIGGER_RATIO ends it", {0, 1, 1, 1, 1}, 0, 2, 3.99f, 1.0f, -1},
        {"triggered step above DETRIGGER_RATIO counts", {0, 1, 1, 1, 1}, 0, 2, 3.99f, 0.99f, 1},
        {"minimum reached on the last step", {0, 1, 1, 1, 1}, 0, 3, 3.99f, 0.01f, 1},
        {"minimum one step beyond the trace", {0, 1, 1, 1}, 0, 3, 3.99f, 0.01f, -1},
        {"one sample", {5}, 0, 0, 3.99f, 0.5f, -1},
    };
    for (const TriggerCase &c : cases) {
        exact_filter_settings();
        picker_settings.settle_time = c.settle_time;
        picker_settings.minimum_length = c.minimum_length;
        picker_settings.trigger_ratio = c.trigger_ratio;
        picker_settings.detrigger_ratio = c.detrigger_ratio;
        PickTrace trace = make_trace(static_cast<int32_t>(c.samples.size()), 1.0f);
        EXPECT_EQ(picked_onset(c.samples, &trace), c.onset) << c.what;
        if (c.onset < 0) {
            EXPECT_EQ(suds_load_int16(trace.p_slot + SUDS_FEATURE_PHASE), 0) << c.what;
            EXPECT_EQ(suds_load_int16(trace.coda_slot + SUDS_FEATURE_PHASE), 0) << c.what;
        }
    }
}

TEST(PickTrace, FieldsOfAPick)
{
    exact_filter_settings();
    PickTrace trace = make_trace(3, 1.0f);
    std::vector<float> x = {0, 1, -1};
    ASSERT_EQ(pick_trace(x.data(), &trace), 1);
    EXPECT_EQ(suds_load_int16(trace.p_slot + SUDS_FEATURE_PHASE), SUDS_PHASE_P);
    EXPECT_EQ(suds_load_double(trace.p_slot + SUDS_FEATURE_PHASE_TIME), 1001.0);
    // One noise sample: noise level 0 becomes 0.000001, weight '0', 32767.
    EXPECT_EQ(trace.p_slot[SUDS_FEATURE_TIMING_QUALITY], '0');
    EXPECT_EQ(suds_load_int16(trace.p_slot + SUDS_FEATURE_SIGNAL_NOISE), 32767);
    EXPECT_EQ(trace.p_slot[SUDS_FEATURE_DATA_SOURCE], 'a');
}

// Noise +-1 (level 1) before sample 4 and +-signal from it, window 4.
std::vector<float> step_of(float signal)
{
    return {1, -1, 1, -1, signal, -signal, signal, -signal};
}

TEST(SignalToNoise, WeightClasses)
{
    const struct {
        float signal;
        char weight;
    } cases[] = {
        {40000.0f, '0'}, {20.0f, '0'}, {19.5f, '1'}, {15.0f, '1'}, {12.5f, '2'},
        {10.0f, '2'},    {9.5f, '3'},  {5.0f, '3'},  {4.5f, '4'},  {0.0f, '4'},
    };
    set_picker_defaults();
    picker_settings.weighting_window = 2.0f;
    PickTrace trace = make_trace(8, 2.0f);
    for (const auto &c : cases) {
        std::vector<float> x = step_of(c.signal);
        float ratio = 0.0f, noise = 0.0f;
        EXPECT_EQ(signal_to_noise_weight(&trace, x.data(), 4, &ratio, &noise), c.weight)
            << c.signal;
        EXPECT_EQ(ratio, c.signal);
        EXPECT_EQ(noise, 1.0f);
    }
    // Flat noise: level 0 is replaced, so the ratio is huge and the weight '0'.
    std::vector<float> flat = {3, 3, 3, 3, 4, -4, 4, -4};
    float ratio = 0.0f, noise = 0.0f;
    EXPECT_EQ(signal_to_noise_weight(&trace, flat.data(), 4, &ratio, &noise), '0');
    EXPECT_EQ(noise, 0.000001f);
    // Windows cut short at both ends of the trace: one noise sample, two
    // signal samples.
    PickTrace short_trace = make_trace(3, 2.0f);
    std::vector<float> edge = {7, 2, -2};
    EXPECT_EQ(signal_to_noise_weight(&short_trace, edge.data(), 1, &ratio, &noise), '0');
    EXPECT_EQ(noise, 0.000001f);
}

TEST(CodaEnd, SlidingWindow)
{
    set_picker_defaults();
    picker_settings.weighting_window = 4.0f;  // window of 4 samples at rate 1
    std::vector<float> x = {10, -10, 10, -10, 1, -1, 1, -1, 1, -1};
    PickTrace trace = make_trace(10, 1.0f);
    EpochTime coda = 0.0;
    // Window deviations 31, 22, 13, 4 over 4 samples: 1.0 first falls to 2.0.
    EXPECT_EQ(find_coda_end(&trace, x.data(), 0, 1.0f, &coda), 1);
    EXPECT_EQ(coda, 1004.0);
    picker_settings.coda_ratio = 0.5f;
    EXPECT_EQ(find_coda_end(&trace, x.data(), 0, 1.0f, &coda), 0);
    EXPECT_EQ(coda, static_cast<double>(SUDS_UNSET_TIME));
    picker_settings.coda_ratio = 2.0f;
    // Too near the end: o >= n - m leaves no room to slide.
    EXPECT_EQ(find_coda_end(&trace, x.data(), 6, 1.0f, &coda), 0);
    EXPECT_EQ(find_coda_end(&trace, x.data(), 8, 1.0f, &coda), 0);
    EXPECT_EQ(coda, static_cast<double>(SUDS_UNSET_TIME));
    // A window shorter than one sample interval still holds one sample.
    picker_settings.weighting_window = 0.1f;
    EXPECT_EQ(find_coda_end(&trace, x.data(), 4, 1.0f, &coda), 1);
    EXPECT_EQ(coda, 1005.0);
}

}  // namespace
