// The base map, drawn before the events: grid or tick crosses with corner
// labels, the line data, stations and annotations of the layer files, the
// map border and the side panel; and the small drawing services (pens,
// texts at a point, number texts, circle and triangle symbols).
#pragma once
#include <cstddef>
#include <cstdint>

#include "map_geometry.h"
#include "map_settings.h"

// Size of the buffers that format_dms fills.
constexpr size_t DMS_TEXT_SIZE = 24;

// Begins the map plot in plot mode (1 screen, 3 plot file) when none is open,
// or clears the map window of the open one, then draws the base map. Returns
// false when a layer file cannot be opened or the plot cannot be begun (the
// plot is then ended).
bool build_base_map(int16_t plot_mode);

void draw_grid(void);
void draw_corner_labels(void);
void draw_map_border(void);

// The layers of the three files. Each returns false only when its file could
// not be opened (the plot has then been ended); an empty path draws nothing.
bool plot_stations(void);
bool plot_annotations(void);
bool plot_line_data(void);

// Writes degrees as "N45:30'00\"" (latitude) or "W170:00'00\"" into text
// (DMS_TEXT_SIZE bytes), folding the value into range first. Returns the
// text length.
int16_t format_dms(char *text, double degrees, bool latitude);

// Selects the pen's colour and line type.
void set_pen(const PenSetting &pen);

// Writes value with "%-.2f" and drops trailing zeros and a bare point into
// text (size bytes). Returns the text length.
int16_t format_trimmed_number(char *text, size_t size, float value);

// Draws printf-style text (at most 63 characters) with the text pen at its
// height, starting at the point or centred on it.
void plot_text_at(MapPoint position, const char *format, ...) __attribute__((format(printf, 2, 3)));
void plot_text_centred(MapPoint position, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

// A circle of radius in steps of step degrees, with a radius line to its
// top; clipped to the map window when clip is set.
void draw_circle_symbol(MapPoint centre, float radius, int16_t step, bool clip);

// A triangle of half-size s around the centre, clipped when clip is set.
void draw_triangle_symbol(MapPoint centre, float s, bool clip);
