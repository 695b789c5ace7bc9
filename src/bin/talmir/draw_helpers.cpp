// Small drawing services of the map: pen selection, formatted texts at a
// point, the trimmed number text, and the circle and triangle symbols.
#include "map_layers.h"

#include "vexil.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

constexpr size_t PLOT_TEXT_SIZE = 64;
constexpr float RADIANS_PER_DEGREE_FLOAT = 0.01745329238474369f;

void set_pen(const PenSetting &pen)
{
    vexil_color(pen.color);
    vexil_line_type(pen.line_type);
}

int16_t format_trimmed_number(char *text, size_t size, float value)
{
    snprintf(text, size, "%-.2f", static_cast<double>(value));
    size_t length = strlen(text);
    if (strchr(text, '.') != nullptr) {
        while (length > 0 && (text[length - 1] == '0' || text[length - 1] == ' '))
            length--;
        if (length > 0 && text[length - 1] == '.')
            length--;
        text[length] = '\0';
    }
    return static_cast<int16_t>(length);
}

static void plot_text(MapPoint position, bool centred, const char *format, va_list values)
{
    char text[PLOT_TEXT_SIZE];
    vsnprintf(text, sizeof text, format, values);
    // An empty text (no title, say) still selects the pen and moves to the
    // point, as every text does.
    int32_t length = static_cast<int32_t>(strlen(text));
    const PenSetting &pen = map_settings.pens[PEN_TEXT];
    set_pen(pen);
    vexil_text(position.x, position.y, pen.size, text, 0.0f, centred ? -length : length);
}

void plot_text_at(MapPoint position, const char *format, ...)
{
    va_list values;
    va_start(values, format);
    plot_text(position, false, format, values);
    va_end(values);
}

void plot_text_centred(MapPoint position, const char *format, ...)
{
    va_list values;
    va_start(values, format);
    plot_text(position, true, format, values);
    va_end(values);
}

// Draws a to b, clipped (both points may then move onto the window edges)
// or plain.
static void symbol_line(MapPoint *a, MapPoint *b, bool clip)
{
    if (clip) {
        clip_and_draw(a, b);
        return;
    }
    vexil_plot(a->x, a->y, VEXIL_MOVE);
    vexil_plot(b->x, b->y, VEXIL_DRAW);
}

void draw_circle_symbol(MapPoint centre, float radius, int16_t step, bool clip)
{
    if (step <= 0)
        return;
    MapPoint from = {centre.x, centre.y, 1};
    MapPoint top = {centre.x, centre.y + radius, 1};
    symbol_line(&from, &top, clip);
    // Each side goes on from where the one before ended, clipped or not.
    MapPoint current = {centre.x + radius, centre.y, 1};
    for (int angle = step; angle <= 360; angle += step) {
        float radians = static_cast<float>(angle) * RADIANS_PER_DEGREE_FLOAT;
        MapPoint next = {centre.x + radius * cosf(radians), centre.y + radius * sinf(radians), 1};
        symbol_line(&current, &next, clip);
        current = next;
    }
}

void draw_triangle_symbol(MapPoint centre, float s, bool clip)
{
    const float cx = centre.x, cy = centre.y;
    MapPoint sides[3][2] = {
        {{cx, cy + s, 1}, {cx - s, cy - s, 1}},
        {{cx, cy + s, 1}, {cx + s, cy - s, 1}},
        {{cx - s, cy - s, 1}, {cx + s, cy - s, 1}},
    };
    for (auto &side : sides)
        symbol_line(&side[0], &side[1], clip);
}
