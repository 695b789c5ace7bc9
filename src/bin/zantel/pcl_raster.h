// ZANTEL's raster: a 300 dots-per-inch page of 3000 rows by 2400 dots, built
// one band (section) at a time, with its window, dot patterns per line type
// and the 16.16 fixed-point line rasteriser. Rows of plot x, dots of plot y.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int PCL_PAGE_ROWS = 3000;
constexpr int PCL_ROW_DOTS = 2400;

// The band of the current section.
struct RasterBand {
    unsigned char *band_rows;   // (3000 / section_count) rows of 300 bytes
    int section_count;
    int first_row, last_row;    // page rows of the current section
};

extern RasterBand raster_band;
extern unsigned char *row_buffer, *seed_row, *packbits_buffer, *delta_buffer;

// Allocates the four 600-byte row buffers and the largest band that can be
// had (3000, 1500, ... 200 rows). Failure ends the program with the memory
// message. Returns 0.
int pcl_alloc_buffers(void);

// Frees the buffers and the band (safe to call twice).
void pcl_release_buffers(void);

// For tests: the largest band pcl_alloc_buffers may take, in bytes (0: no
// limit), so that the several-pass path can be exercised.
void pcl_limit_band_bytes(size_t bytes);

// Puts the raster state back to the start of a pass: window (0, 0, 10, 8),
// relative base and last dot 0, solid pattern at its first bit.
void pcl_start_pass(void);

// Stores the window (times 1.05 under /A4) and the size of one dot.
void pcl_set_plot_window(float xmin, float ymin, float xmax, float ymax);

// Selects the dot pattern of a line type and restarts it at its first bit.
void pcl_set_line_type(int line_type);

// One pen record: a draw rasterises from the last point to this one; where
// the line leaves the 16-bit dot range only its part inside is drawn.
void pcl_plot_vector(float x, float y, int16_t tag);

// Rasterises the line from dot (x0, y0) up to, not including, (x1, y1) into
// the band; a line of no length considers the one dot (x0, y0). The dot
// pattern runs on over dots outside the band as well.
void pcl_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1);
