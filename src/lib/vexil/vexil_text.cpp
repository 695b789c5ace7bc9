// vexil_text: text drawn with the stroke font through vexil_plot, so that it
// looks the same on screen and in every driver's output, at any height and
// angle. Characters without a glyph still take their cell.
#include "vexil.h"
#include "vexil_font.h"
#include "vexil_state.h"

#include <cmath>
#include <cstring>

constexpr double GLYPH_UNITS = 16.0; // cell size in glyph units

void vexil_text(float x, float y, float height, const char *text, float angle, int32_t n)
{
    if (vexil_state.plot_state != VEXIL_PLOT_OPEN || text == nullptr)
        return;
    double offset_x = 0.0, offset_y = 0.0;
    int64_t count = n;
    if (count < 0) {
        count = -count;
        offset_x = static_cast<double>(count) * height / 2.0;
        offset_y = -(height / 2.0);
    }
    int64_t length = static_cast<int64_t>(strnlen(text, static_cast<size_t>(count)));
    if (length < count)
        count = length;

    double unit = height / GLYPH_UNITS;
    double radians = angle * vexil_degrees_to_radians;
    double c = cos(radians), s = sin(radians);
    for (int64_t i = 0; i < count; i++) {
        unsigned char code = static_cast<unsigned char>(text[i]);
        if (code >= STROKE_FONT_CODES || StrokeFont.index[code] <= 0)
            continue; // no glyph: the cell stays empty
        for (int t = StrokeFont.index[code] - 1; t < STROKE_FONT_TRIPLES; t++) {
            const StrokeTriple &triple = StrokeFont.strokes[t];
            double px = triple.x * unit + (static_cast<double>(i) * height - offset_x);
            double py = triple.y * unit + offset_y;
            double world_x = px * c - py * s + x;
            double world_y = px * s + py * c + y;
            vexil_plot(vexil_to_float(world_x), vexil_to_float(world_y),
                       static_cast<int16_t>(3 - triple.pen));
            if (triple.pen == 0 && triple.x == 0 && triple.y == 0)
                break;
        }
    }
    vexil_plot(x, y, 3);
}
