// The picker display (/D): one plot per picked trace with its header, the
// waveform, the STA/LTA ratio and trigger state as they are computed, the
// thresholds, the signal-to-noise text, the P and coda lines and the result.
// Page: world window 0 to 10 across, 0 to 8 up.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "neskar.h"
#include "vexil.h"

namespace {

// Colour indexes of the plotting library.
constexpr int16_t COLOUR_BLUE = 1;
constexpr int16_t COLOUR_RED = 4;
constexpr int16_t COLOUR_BLACK = 7;
constexpr int16_t COLOUR_GREY = 8;

// Bands of the page.
constexpr float WAVEFORM_CENTRE = 6.0f;
constexpr float WAVEFORM_HALF_HEIGHT = 1.75f;
constexpr float MARKER_TOP = 7.75f;
constexpr float MARKER_BOTTOM = 4.25f;
constexpr float RATIO_BASE = 0.25f;
constexpr float RATIO_TOP = 8.0f;
constexpr float TRIGGERED_LEVEL = 3.75f;

// Ratio drawing state of the trace being picked.
float last_x;
float last_ratio_level;
float last_trigger_level;
float ratio_scale;  // q: plot units per unit of ratio

// Cleared once a plot ended here could not be printed or kept; the later
// traces are still shown and picked.
int16_t every_plot_kept = 1;

// Draws text centred on (x, y).
void centred_text(float x, float y, float height, const char *text)
{
    vexil_text(x, y, height, text, 0.0f, -static_cast<int32_t>(strlen(text)));
}

// Draws text from (x, y).
void left_text(float x, float y, float height, const char *text)
{
    vexil_text(x, y, height, text, 0.0f, static_cast<int32_t>(strlen(text)));
}

void vertical_marker(float x)
{
    vexil_plot(x, MARKER_TOP, VEXIL_MOVE);
    vexil_plot(x, MARKER_BOTTOM, VEXIL_DRAW);
}

}  // namespace

float ratio_display_scale(float trigger_ratio)
{
    return 3.5f / (3.0f * trigger_ratio);
}

int16_t ratio_lines_finite(float trigger_ratio, float detrigger_ratio)
{
    float scale = ratio_display_scale(trigger_ratio);
    return std::isfinite(scale) && std::isfinite(scale * trigger_ratio + RATIO_BASE) &&
           std::isfinite(scale * detrigger_ratio + RATIO_BASE);
}

void draw_trace(const PickTrace *trace, const float *samples)
{
    int32_t n = trace->samples;
    vexil_begin(picker_settings.plot_mode);

    vexil_color(COLOUR_GREY);
    char name[STATION_ID_TEXT_SIZE];
    char text[128];
    snprintf(text, sizeof text, "%s %s %.2f sps %.2f sec", pick_trace_name(trace, name),
             format_time(trace->begin_time, 10), trace->rate, n / trace->rate);
    centred_text(5.0f, 7.9f, 0.15f, text);

    // The mean of the settle time (at least the first sample) stands for zero.
    int32_t mean_count = samples_in_seconds(trace->rate, picker_settings.settle_time);
    if (mean_count > n)
        mean_count = n;
    if (mean_count < 1)
        mean_count = 1;
    double total = 0.0;
    for (int32_t i = 0; i < mean_count; ++i)
        total += samples[i];
    float mean = static_cast<float>(total / mean_count);
    float peak = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        peak = std::fmax(peak, std::fabs(samples[i] - mean));
    float scale = WAVEFORM_HALF_HEIGHT / (peak > 0.0f ? peak : 0.000001f);

    vexil_color(COLOUR_BLACK);
    vexil_plot(0.0f, (samples[0] - mean) * scale + WAVEFORM_CENTRE, VEXIL_MOVE);
    for (int32_t i = 1; i < n; ++i)
        vexil_plot(static_cast<float>(i) * 10.0f / static_cast<float>(n),
                   (samples[i] - mean) * scale + WAVEFORM_CENTRE, VEXIL_DRAW);

    vexil_color(COLOUR_GREY);
    snprintf(text, sizeof text, "PEAK=%.2f, MEAN=%.2f", peak, mean);
    left_text(0.0f, 7.5f, 0.12f, text);
}

void draw_ratio_start(void)
{
    const PickerSettings &s = picker_settings;
    ratio_scale = ratio_display_scale(s.trigger_ratio);
    last_x = 0.0f;
    last_ratio_level = RATIO_BASE;
    last_trigger_level = RATIO_BASE;
    vexil_color(COLOUR_GREY);
    vexil_line_type(7);
    float trigger_level = ratio_scale * s.trigger_ratio + RATIO_BASE;
    float detrigger_level = ratio_scale * s.detrigger_ratio + RATIO_BASE;
    vexil_plot(0.0f, trigger_level, VEXIL_MOVE);
    vexil_plot(10.0f, trigger_level, VEXIL_DRAW);
    vexil_plot(0.0f, detrigger_level, VEXIL_MOVE);
    vexil_plot(10.0f, detrigger_level, VEXIL_DRAW);
    vexil_line_type(0);
}

void draw_ratio_step(int32_t k, float x_step, int16_t triggered, float ratio)
{
    float x = static_cast<float>(k) * x_step;
    float trigger_level = triggered ? TRIGGERED_LEVEL : RATIO_BASE;
    vexil_color(COLOUR_RED);
    vexil_plot(last_x, last_trigger_level, VEXIL_MOVE);
    vexil_plot(x, trigger_level, VEXIL_DRAW);
    last_trigger_level = trigger_level;

    float ratio_level = std::fmin(ratio_scale * ratio + RATIO_BASE, RATIO_TOP);
    vexil_color(COLOUR_BLACK);
    vexil_plot(last_x, last_ratio_level, VEXIL_MOVE);
    vexil_plot(x, ratio_level, VEXIL_DRAW);
    last_ratio_level = ratio_level;
    last_x = x;
}

void draw_signal_noise(float ratio)
{
    char text[64];
    vexil_color(COLOUR_GREY);
    snprintf(text, sizeof text, "SIGNAL/NOISE=%.2f", ratio);
    left_text(0.0f, 4.0f, 0.12f, text);
}

void draw_pick_result(const PickTrace *trace, const float *samples)
{
    (void)samples;
    float time_scale = 10.0f / (static_cast<float>(trace->samples) / trace->rate);
    char text[96];
    if (suds_load_int16(trace->p_slot + SUDS_FEATURE_PHASE) == SUDS_PHASE_P) {
        EpochTime p_time = suds_load_double(trace->p_slot + SUDS_FEATURE_PHASE_TIME);
        vexil_color(COLOUR_RED);
        vertical_marker(static_cast<float>((p_time - trace->begin_time) * time_scale));
        vexil_color(COLOUR_GREY);
        snprintf(text, sizeof text, "P TIME: %s, WEIGHT=%c", format_time(p_time, 10),
                 static_cast<char>(trace->p_slot[SUDS_FEATURE_TIMING_QUALITY]));
    } else {
        snprintf(text, sizeof text, "NO PICK");
    }
    centred_text(5.0f, 0.1f, 0.175f, text);
    if (suds_load_int16(trace->coda_slot + SUDS_FEATURE_PHASE) == SUDS_PHASE_CODA_END) {
        EpochTime coda_time = suds_load_double(trace->coda_slot + SUDS_FEATURE_PHASE_TIME);
        vexil_color(COLOUR_BLUE);
        vertical_marker(static_cast<float>((coda_time - trace->begin_time) * time_scale));
    }
    vexil_wait_event(1);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    if (vexil_plot_outcome() != 1)
        every_plot_kept = 0;
}

int16_t picker_display_succeeded(void)
{
    return every_plot_kept;
}
