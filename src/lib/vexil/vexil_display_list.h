// The display list: one packed block of paint records (32-bit tag, payload)
// that the window replays on every repaint. Coordinates in it are world
// coordinates less xmin and ymin of the window in force when recorded.
#pragma once
#include <cstdint>

enum PaintTag : int32_t {
    PAINT_END = 0,
    PAINT_MOVE = 1,  // float32 x, float32 y
    PAINT_DRAW = 2,  // float32 x, float32 y
    PAINT_PEN = 3,   // int32 pen style, uint32 pen colour
    PAINT_FILL = 4,  // int16 colour index, float32 x1, y1, x2, y2
};

// Record sizes, tag included.
constexpr int32_t PAINT_TAG_SIZE = 4;
constexpr int32_t PAINT_POINT_SIZE = 12;
constexpr int32_t PAINT_PEN_SIZE = 12;
constexpr int32_t PAINT_FILL_SIZE = 22;

// Replaces the display list by one holding only the end tag. Returns 1, or 0
// when memory runs out (the list is then absent).
int vexil_display_list_create(void);

// Releases the display list (it is absent afterwards).
void vexil_display_list_free(void);

// Appends a move or draw record. Returns 1, or 0 when the list cannot grow
// (or is absent); the list stays intact. The first such failure of a list
// prints the realloc message, later ones are silent.
int vexil_display_list_point(int32_t tag, float x, float y);

// Appends a pen record; returns as vexil_display_list_point.
int vexil_display_list_pen(int32_t pen_style, uint32_t pen_colour);

// Appends a fill record; returns as vexil_display_list_point.
int vexil_display_list_fill(int16_t colour, float x1, float y1, float x2, float y2);

// Little-endian loads used by the replay.
int32_t vexil_load_int32(const unsigned char *bytes);
int16_t vexil_load_int16(const unsigned char *bytes);
float vexil_load_float32(const unsigned char *bytes);

// Little-endian stores shared with the metafile writer.
void vexil_store_int16(unsigned char *bytes, int16_t value);
void vexil_store_int32(unsigned char *bytes, int32_t value);
void vexil_store_float32(unsigned char *bytes, float value);
