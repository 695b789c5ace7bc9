// display: the response spectra as a log-log diagram through the plotting
// library, in its default window of 10 by 8 units: frame lines, inward
// decade ticks with labels, titles and captions, the grey marker at ten
// sampling intervals, and one curve per damping with its legend entry.
#include "display.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "vexil.h"

namespace {

// Layout, in plot units. Positions are worked out in double precision and
// rounded to float once, at the drawing call, so 1.32 - 0.2 is drawn at the
// float nearest to 1.12.
constexpr double FRAME_X = 1.32;       // left end of the period axis
constexpr double FRAME_WIDTH = 8.25;   // period axis length
constexpr double FRAME_Y = 0.5;        // bottom of the value axis
constexpr double FRAME_HEIGHT = 6.4;   // value axis length
constexpr double FRAME_GAP = 0.2;      // frame lines outside the plotting area
constexpr double DECADE_TICK = 0.13;
constexpr double SUB_DECADE_TICK = 0.08;
constexpr double LABEL_HEIGHT = 0.1;
constexpr double LABEL_GAP = 0.1;      // period labels below the frame line
constexpr double VALUE_LABEL_X = 0.82;

constexpr double FRAME_LEFT = FRAME_X - FRAME_GAP;                  // 1.12
constexpr double FRAME_RIGHT = FRAME_X + FRAME_WIDTH + FRAME_GAP;   // 9.77
constexpr double FRAME_BOTTOM = FRAME_Y - FRAME_GAP;                // 0.3
constexpr double FRAME_TOP = FRAME_Y + FRAME_HEIGHT + FRAME_GAP;    // 7.1

constexpr double LEGEND_CENTRE = 5.0;
constexpr double LEGEND_SPACING = 0.9;
constexpr double LEGEND_Y = 7.2;
constexpr double LEGEND_HEIGHT = 0.15;
constexpr double MARKER_BOTTOM = 1.0;
constexpr double MARKER_TOP = 6.4;

// Tick loops start at this decade.
constexpr int16_t FIRST_TICK_DECADE = -4;
// Above this decade a float power of ten overflows, so no tick lies there.
constexpr int16_t LAST_TICK_DECADE = 38;

// Cells outside this range would put an axis end beyond the float range.
constexpr float SMALLEST_PLOTTED = 1.0e-37f;
constexpr float LARGEST_PLOTTED = 1.0e37f;

constexpr int16_t TEXT_COLOR = 7;
constexpr int16_t MARKER_COLOR = 8;

// Colour of the curve of damping i (from 0).
const int16_t curve_colors[MAX_DAMPINGS] = {7, 1, 2, 3, 4, 5, 6, 8};

struct SpectrumTitles {
    const char *title;
    const char *value_caption;
};

// By spectrum type.
const SpectrumTitles spectrum_titles[] = {
    {"RELATIVE DISPLACEMENT RESPONSE SPECTRA", "RELATIVE DISPLACEMENT RESPONSE (CM)"},
    {"RELATIVE VELOCITY RESPONSE SPECTRA", "RELATIVE VELOCITY RESPONSE (CM/SEC)"},
    {"PSEUDO-VELOCITY RESPONSE SPECTRA", "PSEUDO-VELOCITY RESPONSE (CM/SEC)"},
    {"PSEUDO-ACCELERATION RESPONSE SPECTRA", "PSEUDO-ACCELERATION RESPONSE (CM/SEC/SEC)"},
};

constexpr char DAMPING_TITLE[] = "DAMPING VALUES AS FRACTION OF CRITICAL DAMPING";
constexpr char PERIOD_CAPTION[] = "NATURAL PERIOD, SECONDS";

// Ranges, scales and the label buffer of the last plot.
float period_min, period_max, period_scale;
float value_low, value_high, value_scale;
char axis_label[AXIS_LABEL_SIZE];

// 10 raised to an integer power as a float, formed the same way everywhere,
// so that a tick equal to an axis end compares equal to it.
float power_of_ten(int32_t k)
{
    return static_cast<float>(std::pow(10.0, k));
}

float period_x(float period)
{
    return (std::log10(period) - std::log10(period_min)) * period_scale +
           static_cast<float>(FRAME_X);
}

float value_y(float value)
{
    return (std::log10(value) - std::log10(value_low)) * value_scale +
           static_cast<float>(FRAME_Y);
}

bool plottable(float value)
{
    return value >= SMALLEST_PLOTTED && value <= LARGEST_PLOTTED;
}

void move_to(double x, double y)
{
    vexil_plot(static_cast<float>(x), static_cast<float>(y), VEXIL_MOVE);
}

void draw_to(double x, double y)
{
    vexil_plot(static_cast<float>(x), static_cast<float>(y), VEXIL_DRAW);
}

void line(double x1, double y1, double x2, double y2)
{
    move_to(x1, y1);
    draw_to(x2, y2);
}

// Draws count characters of text with its lower-left corner at (x, y), or
// centred on (x, y) for a negative count.
void text_at(double x, double y, double height, const char *text, double angle,
             int32_t count)
{
    vexil_text(static_cast<float>(x), static_cast<float>(y), static_cast<float>(height), text,
               static_cast<float>(angle), count);
}

// Draws a title or caption centred on (x, y), trailing blanks removed.
void centred_text(double x, double y, double height, const char *text, double angle)
{
    size_t length = strlen(text);
    while (length > 0 && text[length - 1] == ' ')
        --length;
    text_at(x, y, height, text, angle, -static_cast<int32_t>(length));
}

// Calls tick(t, m) for every tick t = 10^k * m from low to high (m = 1 for a
// decade, 2 to 9 between decades).
template <typename TickFunction>
void for_each_tick(float low, float high, TickFunction tick)
{
    for (int16_t k = FIRST_TICK_DECADE; k <= LAST_TICK_DECADE; ++k) {
        for (int16_t m = 1; m <= 9; ++m) {
            float t = power_of_ten(k) * static_cast<float>(m);
            if (t < low)
                continue;
            if (t > high)
                return;
            tick(t, m);
        }
    }
}

void draw_period_axis(void)
{
    line(FRAME_X, FRAME_BOTTOM, FRAME_X + FRAME_WIDTH, FRAME_BOTTOM);
    line(FRAME_X, FRAME_TOP, FRAME_X + FRAME_WIDTH, FRAME_TOP);
    for_each_tick(period_min, period_max, [](float t, int16_t m) {
        float x = period_x(t);
        double length = m == 1 ? DECADE_TICK : SUB_DECADE_TICK;
        if (m == 1) {
            int16_t count = format_axis_label(axis_label, t);
            text_at(x, FRAME_BOTTOM - LABEL_GAP, LABEL_HEIGHT, axis_label, 0.0, -count);
        }
        line(x, FRAME_BOTTOM, x, FRAME_BOTTOM + length);
        line(x, FRAME_TOP, x, FRAME_TOP - length);
    });
    centred_text(FRAME_X + FRAME_WIDTH / 2.0, 0.06, LABEL_HEIGHT, PERIOD_CAPTION, 0.0);
}

void draw_value_axis(const char *caption)
{
    line(FRAME_LEFT, FRAME_Y, FRAME_LEFT, FRAME_Y + FRAME_HEIGHT);
    line(FRAME_RIGHT, FRAME_Y, FRAME_RIGHT, FRAME_Y + FRAME_HEIGHT);
    for_each_tick(value_low, value_high, [](float t, int16_t m) {
        float y = value_y(t);
        double length = m == 1 ? DECADE_TICK : SUB_DECADE_TICK;
        if (m == 1) {
            int16_t count = format_axis_label(axis_label, t);
            text_at(VALUE_LABEL_X, y, LABEL_HEIGHT, axis_label, 0.0, -count);
        }
        line(FRAME_LEFT, y, FRAME_LEFT + length, y);
        line(FRAME_RIGHT, y, FRAME_RIGHT - length, y);
    });
    centred_text(0.52, FRAME_Y + FRAME_HEIGHT / 2.0, LABEL_HEIGHT, caption, 90.0);
}

// Sets the period and value ranges and scales from the tables. Without any
// plottable cell the value axis runs from 1 to 10.
void set_axis_ranges(float table[][MAX_DAMPINGS], const float *periods, int16_t period_count,
                     int16_t damping_count)
{
    int16_t e = 0;
    float m = 0.0f;
    decade_and_mantissa(periods[0], &e, &m);
    period_min = power_of_ten(e);
    decade_and_mantissa(periods[period_count - 1], &e, &m);
    period_max = power_of_ten(e + 1);
    period_scale = static_cast<float>(FRAME_WIDTH) /
                   (std::log10(period_max) - std::log10(period_min));

    float value_max = 0.0f;
    float value_min = 1.0e30f;
    bool any = false;
    for (int16_t j = 0; j < period_count; ++j) {
        for (int16_t i = 0; i < damping_count; ++i) {
            float value = table[j][i];
            if (!plottable(value))
                continue;
            any = true;
            if (value > value_max)
                value_max = value;
            if (value < value_min)
                value_min = value;
        }
    }
    if (!any)
        value_min = value_max = 1.0f;
    decade_and_mantissa(value_min, &e, &m);
    value_low = power_of_ten(e);
    decade_and_mantissa(value_max, &e, &m);
    value_high = power_of_ten(e + 1);
    value_scale = static_cast<float>(FRAME_HEIGHT) /
                  (std::log10(value_high) - std::log10(value_low));
}

// The damping ratio as a legend text: 5 characters, 4 decimals, no digit
// before the point; five asterisks when it does not fit (1 or more, negative).
constexpr size_t LEGEND_WIDTH = 5;

void format_damping(char (&text)[LEGEND_WIDTH + 1], float damping)
{
    char number[64];
    snprintf(number, sizeof number, "%.4f", static_cast<double>(damping));
    const char *shown = strncmp(number, "0.", 2) == 0 ? number + 1 : number;
    if (strlen(shown) > LEGEND_WIDTH)
        shown = "*****";
    memcpy(text, shown, strlen(shown) + 1);
}

// One curve with its legend entry. Unplottable cells lift the pen.
void draw_curve(float table[][MAX_DAMPINGS], const float *periods, int16_t period_count,
                const float *dampings, int16_t damping_count, int16_t i)
{
    vexil_color(curve_colors[i]);
    vexil_line_type(i);
    char legend[LEGEND_WIDTH + 1];
    format_damping(legend, dampings[i]);
    double legend_x = LEGEND_CENTRE - (damping_count / 2.0 - i) * LEGEND_SPACING;
    text_at(legend_x, LEGEND_Y, LEGEND_HEIGHT, legend, 0.0, static_cast<int32_t>(strlen(legend)));

    bool pen_down = false;
    for (int16_t j = 0; j < period_count; ++j) {
        float value = table[j][i];
        if (!plottable(value)) {
            pen_down = false;
            continue;
        }
        float x = period_x(periods[j]);
        float y = value_y(value);
        if (pen_down)
            draw_to(x, y);
        else
            move_to(x, y);
        pen_down = true;
    }
}

}  // namespace

void decade_and_mantissa(float x, int16_t *e, float *m)
{
    *e = 0;
    *m = -1.0f;
    if (!(x > 0.0f) || !std::isfinite(x))
        return;
    *m = 0.0f;
    if (x == 1.0f)
        return;
    float w = x;
    int16_t step = w <= 1.0f ? -1 : (w >= 10.0f ? 1 : 0);
    for (;;) {
        w = power_of_ten(-step) * w;
        *e = static_cast<int16_t>(*e + step);
        if (w == 1.0f)
            return;
        if (w >= 1.0f && w < 10.0f)
            break;
    }
    *m = std::log10(w);
}

int16_t format_axis_label(char *label, float value)
{
    constexpr size_t FIELD_WIDTH = 12;
    char number[64];
    snprintf(number, sizeof number, "%.4f", static_cast<double>(value));
    const char *text = number;
    char signed_text[64];
    if (strncmp(number, "0.", 2) == 0) {
        text = number + 1;
    } else if (strncmp(number, "-0.", 3) == 0) {
        snprintf(signed_text, sizeof signed_text, "-%s", number + 2);
        text = signed_text;
    }
    if (strlen(text) > FIELD_WIDTH)
        text = "************";

    size_t length = strlen(text);
    memset(label, ' ', AXIS_LABEL_SIZE);
    memcpy(label, text, length);
    int16_t end = AXIS_LABEL_SIZE;
    while (end > 0 && (label[end - 1] == '0' || label[end - 1] == ' ')) {
        label[end - 1] = ' ';
        --end;
    }
    return end;
}

int16_t plot_response_spectra(float table[][MAX_DAMPINGS], const float *periods,
                              int16_t period_count, const float *dampings,
                              int16_t damping_count, const SpectraSettings *settings)
{
    if (vexil_begin(settings->plot_mode) != 1)
        return 0;
    set_axis_ranges(table, periods, period_count, damping_count);
    int16_t type = settings->spectrum_type;
    if (type < SPECTRUM_RELATIVE_DISPLACEMENT || type > SPECTRUM_PSEUDO_ACCELERATION)
        type = DEFAULT_SPECTRUM_TYPE;

    vexil_color(TEXT_COLOR);
    centred_text(5.0, 7.75, 0.2, spectrum_titles[type].title, 0.0);
    centred_text(5.0, 7.5, 0.125, DAMPING_TITLE, 0.0);
    draw_period_axis();
    draw_value_axis(spectrum_titles[type].value_caption);

    vexil_color(MARKER_COLOR);
    vexil_line_type(0);
    float marker_x = period_x(MARKER_SAMPLE_INTERVALS * (1.0f / settings->sample_rate));
    line(marker_x, MARKER_BOTTOM, marker_x, MARKER_TOP);

    for (int16_t i = 0; i < damping_count; ++i)
        draw_curve(table, periods, period_count, dampings, damping_count, i);
    return 1;
}
