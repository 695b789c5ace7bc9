// Band buffers, window, dot patterns and the line rasteriser of ZANTEL. The
// rasteriser steps in 16.16 fixed point on 64-bit integers and touches only
// the steps whose dots fall into the band and the page; the pattern phase of
// the skipped steps is worked out, so dashes join across band borders.
#include "pcl_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "device_clip.h"
#include "pcl_compress.h"
#include "plotdriver.h"

RasterBand raster_band;
unsigned char *row_buffer, *seed_row, *packbits_buffer, *delta_buffer;

static float dot_width, dot_height;      // plot units per dot
static uint32_t dot_pattern;
static uint32_t pattern_mask;            // the bit of dot_pattern for the next dot
static double last_dot_x, last_dot_y;    // the last pen record's point, before truncation
static size_t band_byte_limit;

static constexpr uint32_t SOLID_PATTERN = 0xFFFFFFFFu;
static constexpr uint32_t FIRST_PATTERN_BIT = 0x80000000u;
static constexpr int64_t ONE = 65536;    // 1.0 in 16.16 fixed point

// Dot patterns of line types 1 to 9; any other line type draws solid.
static const uint32_t LINE_TYPE_PATTERNS[10] = {
    SOLID_PATTERN, 0xFFFFFFCC, 0xFFFFFCCC, 0xFFFFCCCC, 0xFFFCCCCC,
    0xFFCCCCCC, 0xFCCCCCCC, 0xCCCCCCCC, 0xC0C0C0C0, 0xC000C000,
};

// Sections the page may be cut into, in the order they are tried; each
// divides 3000.
static const int SECTION_COUNTS[] = {1, 2, 3, 4, 5, 6, 8, 10, 12, 15};

void pcl_limit_band_bytes(size_t bytes)
{
    band_byte_limit = bytes;
}

int pcl_alloc_buffers(void)
{
    unsigned char **buffers[] = {&row_buffer, &seed_row, &packbits_buffer, &delta_buffer};
    for (unsigned char **buffer : buffers) {
        *buffer = static_cast<unsigned char *>(std::calloc(PCL_ENCODE_BUFFER_BYTES, 1));
        if (*buffer == nullptr)
            driver_fatal("\nERROR: Not enough memory!\n");
    }
    for (int sections : SECTION_COUNTS) {
        size_t bytes = static_cast<size_t>(PCL_PAGE_ROWS / sections) * PCL_ROW_BYTES;
        if (band_byte_limit != 0 && bytes > band_byte_limit)
            continue;
        raster_band.band_rows = static_cast<unsigned char *>(std::calloc(bytes, 1));
        if (raster_band.band_rows != nullptr) {
            raster_band.section_count = sections;
            return 0;
        }
    }
    driver_fatal("\nERROR: Not enough memory!");
}

void pcl_release_buffers(void)
{
    unsigned char **buffers[] = {&row_buffer, &seed_row, &packbits_buffer, &delta_buffer,
                                 &raster_band.band_rows};
    for (unsigned char **buffer : buffers) {
        std::free(*buffer);
        *buffer = nullptr;
    }
}

void pcl_set_plot_window(float xmin, float ymin, float xmax, float ymax)
{
    if (driver_options.a4) {
        xmin *= 1.05f;
        ymin *= 1.05f;
        xmax *= 1.05f;
        ymax *= 1.05f;
    }
    plot_window.xmin = xmin;
    plot_window.ymin = ymin;
    plot_window.xmax = xmax;
    plot_window.ymax = ymax;
    dot_width = std::fabs(xmax - xmin) * 0.00033344448f;
    dot_height = std::fabs(ymax - ymin) * 0.00041684034f;
}

void pcl_start_pass(void)
{
    pcl_set_plot_window(0.0f, 0.0f, 10.0f, 8.0f);
    plot_window.base_x = 0.0f;
    plot_window.base_y = 0.0f;
    last_dot_x = 0.0;
    last_dot_y = 0.0;
    dot_pattern = SOLID_PATTERN;
    pattern_mask = FIRST_PATTERN_BIT;
}

void pcl_set_line_type(int line_type)
{
    dot_pattern = line_type >= 0 && line_type <= 9 ? LINE_TYPE_PATTERNS[line_type]
                                                   : SOLID_PATTERN;
    pattern_mask = FIRST_PATTERN_BIT;
}

// Draws from one point in dots to another. A line whose ends both have a
// 16-bit dot is drawn between those dots; one that leaves that range is
// clipped to it first, so the part drawn stays on the line and keeps its
// slope.
static void draw_between(double x0, double y0, double x1, double y1)
{
    static const DeviceBox DOT_RANGE = {INT16_MIN, INT16_MIN, INT16_MAX, INT16_MAX};
    x0 = device_finite_value(x0, DOT_RANGE.x_low, DOT_RANGE.x_high);
    y0 = device_finite_value(y0, DOT_RANGE.y_low, DOT_RANGE.y_high);
    x1 = device_finite_value(x1, DOT_RANGE.x_low, DOT_RANGE.x_high);
    y1 = device_finite_value(y1, DOT_RANGE.y_low, DOT_RANGE.y_high);
    if (!clip_device_segment(&x0, &y0, &x1, &y1, DOT_RANGE))
        return;
    pcl_draw_line(clamp_to_int16(x0), clamp_to_int16(y0), clamp_to_int16(x1), clamp_to_int16(y1));
}

void pcl_plot_vector(float x, float y, int16_t tag)
{
    bool draw = resolve_pen_point(tag, &x, &y);
    // The quotients are single precision, as the dot size is.
    float dot_x = (x - plot_window.xmin) / dot_width;
    float dot_y = (y - plot_window.ymin) / dot_height;
    if (draw)
        draw_between(last_dot_x, last_dot_y, dot_x, dot_y);
    last_dot_x = dot_x;
    last_dot_y = dot_y;
    finish_pen_point(tag, x, y);
}

static int64_t floor_divide(int64_t numerator, int64_t denominator)
{
    int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        quotient--;
    return quotient;
}

static int64_t ceil_divide(int64_t numerator, int64_t denominator)
{
    return -floor_divide(-numerator, denominator);
}

// Narrows [*first_step, *last_step] to the steps i where the dot
// (start + i * increment) >> 16 lies from low to high.
static void clip_steps(int64_t start, int64_t increment, int64_t low, int64_t high,
                       int64_t *first_step, int64_t *last_step)
{
    int64_t lowest = low * ONE;
    int64_t highest = (high + 1) * ONE - 1;
    if (increment == 0) {
        if (start < lowest || start > highest)
            *last_step = *first_step - 1;
        return;
    }
    int64_t from, to;
    if (increment > 0) {
        from = ceil_divide(lowest - start, increment);
        to = floor_divide(highest - start, increment);
    } else {
        from = ceil_divide(highest - start, increment);
        to = floor_divide(lowest - start, increment);
    }
    if (from > *first_step)
        *first_step = from;
    if (to < *last_step)
        *last_step = to;
}

static void set_band_dot(int64_t row, int64_t column)
{
    if (row < raster_band.first_row || row > raster_band.last_row || column < 0 ||
        column >= PCL_ROW_DOTS)
        return;
    size_t byte = static_cast<size_t>(row - raster_band.first_row) * PCL_ROW_BYTES +
                  static_cast<size_t>(column / 8);
    raster_band.band_rows[byte] |= static_cast<unsigned char>(0x80u >> (column % 8));
}

void pcl_draw_line(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    int64_t delta_x = static_cast<int64_t>(x1) - x0;
    int64_t delta_y = static_cast<int64_t>(y1) - y0;
    int phase = std::countl_zero(pattern_mask);   // bit of the pattern for step 0
    if (delta_x == 0 && delta_y == 0) {
        if (dot_pattern & pattern_mask)
            set_band_dot(x0, y0);
        pattern_mask = std::rotr(pattern_mask, 1);
        return;
    }
    int64_t steps = std::max(std::llabs(delta_x), std::llabs(delta_y));
    int64_t increment_x, increment_y;
    if (std::llabs(delta_x) > std::llabs(delta_y)) {
        increment_x = delta_x > 0 ? ONE : -ONE;
        increment_y = delta_y * ONE / steps;
    } else {
        increment_y = delta_y > 0 ? ONE : -ONE;
        increment_x = delta_x * ONE / steps;
    }
    int64_t start_x = static_cast<int64_t>(x0) * ONE;
    int64_t start_y = static_cast<int64_t>(y0) * ONE;

    int64_t first_step = 0, last_step = steps - 1;
    clip_steps(start_x, increment_x, raster_band.first_row, raster_band.last_row,
               &first_step, &last_step);
    clip_steps(start_y, increment_y, 0, PCL_ROW_DOTS - 1, &first_step, &last_step);
    for (int64_t step = first_step; step <= last_step; step++) {
        uint32_t bit = FIRST_PATTERN_BIT >> ((phase + step) & 31);
        if (dot_pattern & bit)
            set_band_dot((start_x + step * increment_x) >> 16,
                         (start_y + step * increment_y) >> 16);
    }
    pattern_mask = std::rotr(pattern_mask, static_cast<int>(steps & 31));
}
