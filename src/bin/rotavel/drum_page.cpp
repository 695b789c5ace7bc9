// The drum sheet without its traces: plot set-up, header, row numbers, ticks
// and guide lines, the time axes at the bottom and the top with their unit,
// the clamped pen call that every trace stroke goes through, and the end of
// the plot.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "console_printf.h"
#include "rotavel.h"
#include "vexil.h"

float drum_row_pitch;

namespace {

constexpr int16_t COLOUR_BLACK = 7;
constexpr int16_t COLOUR_GREY = 8;
constexpr int16_t LINE_SOLID = 0;
constexpr int16_t LINE_DOTTED = 7;

// One choice of unit and ticks for the time axes, by line length.
struct AxisScale {
    double longer_than;         // seconds; the first row whose bound L passes applies
    const char *unit;
    float divisor;              // seconds per unit of the labels
    int64_t major_hundredths;
    int64_t minor_hundredths;
};

const AxisScale axis_scales[] = {
    {172800.0, "DAYS", 86400.0f, 8640000, 360000},
    {43200.0, "HOURS", 3600.0f, 3600000, 360000},
    {7200.0, "HOURS", 3600.0f, 360000, 60000},
    {1200.0, "MINUTES", 60.0f, 60000, 6000},
    {120.0, "MINUTES", 60.0f, 6000, 1000},
    {20.0, "SECONDS", 1.0f, 1000, 100},
    {-HUGE_VAL, "SECONDS", 1.0f, 100, 10},
};

// The header: station, time, rate, magnification and the input path.
constexpr size_t HEADER_SIZE = sizeof drum_settings.input_path + 256;

// A far-off x is as invisible as an infinite one, and drivers can scale it.
constexpr float FARTHEST_X = 1.0e6f;

// Draws text left-aligned at (x, y), or centred there when centred is set.
void draw_text(float x, float y, float height, const char *text, float angle, bool centred,
               int32_t length)
{
    vexil_text(x, y, height, text, angle, centred ? -length : length);
}

void draw_text(float x, float y, float height, const char *text, float angle, bool centred)
{
    draw_text(x, y, height, text, angle, centred, static_cast<int32_t>(strlen(text)));
}

const AxisScale &axis_scale_for(float line_seconds)
{
    for (const AxisScale &scale : axis_scales) {
        if (line_seconds > scale.longer_than)
            return scale;
    }
    return axis_scales[sizeof axis_scales / sizeof axis_scales[0] - 1];
}

// The ticks of one axis: baseline at axis_y, ticks reaching towards major_y
// (major) or minor_y; labels only when labelled.
void draw_axis(float line_seconds, float axis_y, float major_y, float minor_y, bool labelled)
{
    const AxisScale &scale = axis_scale_for(line_seconds);
    float x_per_second = 9.6f / (line_seconds > 0.01f ? line_seconds : 0.01f);
    int64_t last_hundredth = static_cast<int64_t>(line_seconds * 100.0f);

    vexil_plot(0.3f, major_y, VEXIL_MOVE);
    vexil_plot(0.3f, axis_y, VEXIL_DRAW);
    for (int64_t t = scale.minor_hundredths; t <= last_hundredth; t += scale.minor_hundredths) {
        float x = 0.3f + static_cast<float>(t) / 100.0f * x_per_second;
        vexil_plot(x, axis_y, VEXIL_DRAW);
        if (t % scale.major_hundredths == 0) {
            vexil_plot(x, major_y, VEXIL_DRAW);
            if (labelled && x > 0.58f && x < 9.41f) {
                char label[32];
                int length = format_axis_number(label, static_cast<float>(t) / 100.0f / scale.divisor);
                draw_text(x, 0.07f, 0.1f, label, 0.0f, true, length);
            }
        } else {
            vexil_plot(x, minor_y, VEXIL_DRAW);
        }
        vexil_plot(x, axis_y, VEXIL_MOVE);
    }
    vexil_plot(9.9f, axis_y, VEXIL_DRAW);
    vexil_plot(9.9f, major_y, VEXIL_DRAW);
}

}  // namespace

int format_axis_number(char *out, float value)
{
    if (value == std::trunc(value) && std::fabs(value) < 2147483647.0f)
        snprintf(out, 32, "%ld", static_cast<long>(value));
    else
        snprintf(out, 32, "%-6.1f", static_cast<double>(value));
    const char *blank = strchr(out, ' ');
    return static_cast<int>(blank != nullptr ? blank - out : static_cast<long>(strlen(out)));
}

void draw_time_axes(float line_seconds)
{
    const AxisScale &scale = axis_scale_for(line_seconds);
    vexil_color(COLOUR_BLACK);
    draw_text(0.11f, 0.01f, 0.075f, scale.unit, 90.0f, false);
    draw_text(0.3f, 0.07f, 0.1f, "0", 0.0f, true);

    draw_axis(line_seconds, 0.16f, 0.22f, 0.19f, true);
    char label[32];
    int length = format_axis_number(label, line_seconds / scale.divisor);
    draw_text(9.9f - 0.05f * static_cast<float>(length), 0.07f, 0.1f, label, 0.0f, true, length);

    draw_axis(line_seconds, 7.83f, 7.77f, 7.80f, false);
}

int16_t setup_drum_page(float first_rate)
{
    const DrumSettings &s = drum_settings;
    vexil_window(0.0f, 0.0f, 10.0f, 8.0f);
    vexil_set_hardcopy(1);
    if (s.plot_mode == VEXIL_MODE_FILE)
        console_printf("Generating plot file...\n");
    if (!vexil_begin(s.plot_mode))
        return 0;

    vexil_color(COLOUR_BLACK);
    char header[HEADER_SIZE];
    snprintf(header, sizeof header, "%s %s %.1f SPS %.1fX %s", s.station_text,
             format_time(s.start_time, s.date_format), static_cast<double>(first_rate),
             static_cast<double>(s.magnification), s.input_path);
    draw_text(0.01f, 7.89f, 0.1f, header, 0.0f, false);

    float pitch = 7.55f / s.lines_per_sheet;
    drum_row_pitch = pitch;
    for (int32_t row = s.lines_per_sheet - 1; row >= 0; row--) {
        float y = 7.77f - pitch * static_cast<float>(row) - pitch / 2.0f;
        if (row != 1) {
            char number[16];
            snprintf(number, sizeof number, "%d", static_cast<int>(row));
            draw_text(0.2f, y, 0.05f, number, 0.0f, true);
        }
        vexil_color(COLOUR_BLACK);
        vexil_plot(0.28f, y, VEXIL_MOVE);
        vexil_plot(0.26f, y, VEXIL_DRAW);
        vexil_plot(9.92f, y, VEXIL_MOVE);
        vexil_plot(9.94f, y, VEXIL_DRAW);
        vexil_line_type(LINE_DOTTED);
        vexil_color(COLOUR_GREY);
        vexil_plot(0.3f, y, VEXIL_MOVE);
        vexil_plot(9.9f, y, VEXIL_DRAW);
        vexil_color(COLOUR_BLACK);
        vexil_line_type(LINE_SOLID);
    }
    draw_time_axes(static_cast<float>(s.line_seconds));
    return 1;
}

void plot_clamped(float x, float y, int16_t code)
{
    if (y > 8.0f)
        y = 8.0f;
    if (y < 0.0f)
        y = 0.0f;
    if (x > FARTHEST_X)
        x = FARTHEST_X;
    vexil_plot(x, y, code);
}

void end_drum_plot(void)
{
    vexil_wait_event(1);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
}
