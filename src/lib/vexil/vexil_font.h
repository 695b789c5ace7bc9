// The stroke font table: an index by character code and the glyph strokes.
// Read by vexil_text; the table's shape is fixed (94 glyphs, 831 triples).
#pragma once
#include <cstdint>

constexpr int STROKE_FONT_CODES = 128;
constexpr int STROKE_FONT_TRIPLES = 831;

struct StrokeTriple {
    int8_t pen; // 1 draw to the point, 0 move to it
    int8_t x;   // 0 to 15
    int8_t y;   // -3 to 16
};

struct StrokeFontTable {
    int16_t index[STROKE_FONT_CODES];          // 1-based first triple, 0 none
    StrokeTriple strokes[STROKE_FONT_TRIPLES];
};

extern const StrokeFontTable StrokeFont;
