// The STA/LTA picker: a high-passed characteristic function, short- and
// long-term averages, the trigger with its settle time and minimum length,
// the signal-to-noise weight of a pick and the search for the coda end.
// Every step is float32 arithmetic, as the picks stored in files rely on.
#include <cmath>

#include "neskar.h"

namespace {

// Filter state, reset at step 0 of every trace.
float filtered_difference;   // y
float short_term_average;    // STA
float long_term_average;     // LTA

// Coefficients of the trace being picked, set by pick_trace.
float high_pass_coefficient;  // h
float sta_coefficient;        // cs
float lta_coefficient;        // cl

// Window samples of the weight and coda windows: at least one, so that no
// window is empty when WEIGHTING_WINDOW is shorter than a sample interval.
int32_t window_samples(float rate)
{
    int32_t w = samples_in_seconds(rate, picker_settings.weighting_window);
    return w < 1 ? 1 : w;
}

// The signal/noise field of a ratio: trunc(ratio + 0.5), at most 32767 (and
// at least -32768, 0 for a ratio that is not a number).
int16_t signal_noise_field(float ratio)
{
    if (std::isnan(ratio))
        return 0;
    if (ratio >= 32767.0f)
        return 32767;
    if (ratio <= -32768.0f)
        return -32768;
    return static_cast<int16_t>(std::trunc(ratio + 0.5f));
}

// Writes the picker's fields of a pick into a Feature slot.
void set_pick(uint8_t *slot, int16_t phase, EpochTime phase_time, char quality,
              int16_t signal_noise)
{
    suds_store_int16(slot + SUDS_FEATURE_PHASE, phase);
    suds_store_double(slot + SUDS_FEATURE_PHASE_TIME, phase_time);
    slot[SUDS_FEATURE_TIMING_QUALITY] = static_cast<uint8_t>(quality);
    suds_store_int16(slot + SUDS_FEATURE_SIGNAL_NOISE, signal_noise);
    slot[SUDS_FEATURE_DATA_SOURCE] = 'a';
}

// Makes the P pick at onset, its weight and, for good weights, the coda end.
void make_pick(const float *samples, PickTrace *trace, int32_t onset)
{
    float ratio = 0.0f;
    float noise_level = 0.0f;
    char weight = signal_to_noise_weight(trace, samples, onset, &ratio, &noise_level);
    EpochTime p_time = trace->begin_time + onset / static_cast<double>(trace->rate);
    set_pick(trace->p_slot, SUDS_PHASE_P, p_time, weight, signal_noise_field(ratio));
    if (weight > '0' + picker_settings.coda_weight)
        return;
    EpochTime coda_time = SUDS_UNSET_TIME;
    if (find_coda_end(trace, samples, onset, noise_level, &coda_time))
        set_pick(trace->coda_slot, SUDS_PHASE_CODA_END, coda_time, '0',
                 signal_noise_field(picker_settings.coda_ratio));
}

}  // namespace

int32_t samples_in_seconds(float rate, float seconds)
{
    float product = rate * seconds;
    if (std::isnan(product))
        return 0;
    if (product <= -2147483648.0f)
        return INT32_MIN;
    if (product >= 2147483648.0f)
        return INT32_MAX;
    return static_cast<int32_t>(product);
}

float sta_lta_step(const float *samples, int32_t k, int16_t triggered, float x_step)
{
    if (k == 0) {
        filtered_difference = 0.0f;
        short_term_average = 0.0f;
        long_term_average = 0.0f;
        if (picker_settings.display_flag)
            draw_ratio_start();
    }
    float d = samples[k + 1] - samples[k];
    filtered_difference = high_pass_coefficient * filtered_difference + d;
    float weighted = picker_settings.d_weight * d;
    float c = filtered_difference * filtered_difference + weighted * weighted;
    short_term_average = short_term_average + (c - short_term_average) * sta_coefficient;
    if (!(picker_settings.lta_hold && triggered))
        long_term_average = long_term_average + (c - long_term_average) * lta_coefficient;
    float ratio = long_term_average > 0.0f ? short_term_average / long_term_average : 0.0f;
    if (picker_settings.display_flag)
        draw_ratio_step(k, x_step, triggered, ratio);
    return ratio;
}

int16_t pick_trace(const float *samples, PickTrace *trace)
{
    const PickerSettings &s = picker_settings;
    float r = trace->rate;
    int32_t n = trace->samples;
    int32_t settle_samples = samples_in_seconds(r, s.settle_time);
    int32_t minimum_samples = samples_in_seconds(r, s.minimum_length);
    high_pass_coefficient = 1.0f - s.high_pass / (r * 0.5f);
    sta_coefficient = 2.0f / (r * s.short_term_avg);
    lta_coefficient = 2.0f / (r * s.long_term_avg);
    float x_step = n > 0 ? 10.0f / static_cast<float>(n) : 0.0f;

    int32_t k = 0;
    while (k < n - 1) {
        float ratio = sta_lta_step(samples, k, 0, x_step);
        k++;
        if (!(ratio > s.trigger_ratio && k > settle_samples && ratio > s.detrigger_ratio))
            continue;
        int32_t onset = k;
        int32_t counter = 0;
        do {
            // A trigger that runs into the end of the trace is no pick.
            if (k >= n - 1)
                return 0;
            counter++;
            if (counter >= minimum_samples) {
                make_pick(samples, trace, onset);
                return 1;
            }
            ratio = sta_lta_step(samples, k, 1, x_step);
            k++;
        } while (ratio > s.detrigger_ratio);
    }
    return 0;
}

char signal_to_noise_weight(const PickTrace *trace, const float *samples, int32_t onset,
                            float *ratio, float *noise_level)
{
    const PickerSettings &s = picker_settings;
    int32_t w = window_samples(trace->rate);
    int32_t n = trace->samples;

    // Noise: up to w samples before the onset.
    int32_t noise_first = onset - w < 0 ? 0 : onset - w;
    int32_t m1 = onset - noise_first;
    double noise_mean = 0.0;
    for (int32_t i = noise_first; i < onset; ++i)
        noise_mean += samples[i];
    noise_mean = m1 > 0 ? noise_mean / m1 : 0.0;
    float noise_sum = 0.0f;
    for (int32_t i = noise_first; i < onset; ++i)
        noise_sum = static_cast<float>(noise_sum + std::fabs(samples[i] - noise_mean));
    float noise = m1 > 0 ? noise_sum / static_cast<float>(m1) : 0.0f;

    // Signal: up to w samples from the onset on.
    int32_t signal_end = w > n - onset ? n : onset + w;
    int32_t m2 = signal_end - onset;
    double signal_total = 0.0;
    for (int32_t i = onset; i < signal_end; ++i)
        signal_total += samples[i];
    float signal_mean = m2 > 0 ? static_cast<float>(signal_total / m2) : 0.0f;
    double signal_sum = 0.0;
    for (int32_t i = onset; i < signal_end; ++i)
        signal_sum += std::fabs(samples[i] - signal_mean);
    float signal = m2 > 0 ? static_cast<float>(signal_sum / m2) : 0.0f;

    if (!(noise > 0.0f))
        noise = 0.000001f;
    *ratio = signal / noise;
    *noise_level = noise;
    if (s.display_flag)
        draw_signal_noise(*ratio);

    if (*ratio >= s.weight_0)
        return '0';
    if (*ratio >= s.weight_1)
        return '1';
    if (*ratio >= s.weight_2)
        return '2';
    if (*ratio >= s.weight_3)
        return '3';
    return '4';
}

int16_t find_coda_end(const PickTrace *trace, const float *samples, int32_t onset,
                      float noise_level, EpochTime *coda_time)
{
    *coda_time = SUDS_UNSET_TIME;
    int32_t n = trace->samples;
    int32_t w = window_samples(trace->rate);
    int32_t m = n - onset < w ? n - onset : w;
    if (m < 1 || onset >= n - m)
        return 0;

    double total = 0.0;
    for (int32_t i = onset; i < onset + m; ++i)
        total += samples[i];
    float mean = static_cast<float>(total / m);
    double deviation = 0.0;
    for (int32_t i = onset; i < onset + m; ++i)
        deviation += std::fabs(samples[i] - mean);

    for (int32_t k = onset; k < n - m; ++k) {
        deviation = deviation - std::fabs(samples[k] - mean) + std::fabs(samples[k + m] - mean);
        if ((deviation / m) / noise_level <= picker_settings.coda_ratio) {
            *coda_time = trace->begin_time + (k + 1) / static_cast<double>(trace->rate);
            return 1;
        }
    }
    return 0;
}
