// The samples of one piece on the drum sheet: placed on the row and at the x
// that its time gives, drawn sample by sample or, for long lines, as one
// min/max stroke per column of 1/300 unit; the scale bar with the first
// piece; the baseline taken off the samples.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "rotavel.h"
#include "vexil.h"

namespace {

constexpr int16_t COLOUR_BLACK = 7;
constexpr int32_t COLUMNS_PER_LINE = 2880;
constexpr float COLUMN_WIDTH = 1.0f / 300.0f;
constexpr float ROW_LEFT = 0.3f;
constexpr float ROW_RIGHT = 9.9f;
constexpr float ROW_WIDTH = 9.6f;
constexpr float SHEET_TOP = 7.77f;

// Drawing state that lasts from piece to piece.
bool scale_bar_drawn = false;
float baseline = 0.0f;

// Where the pen stands while a piece is drawn.
struct PieceCursor {
    int32_t row;
    float centre;  // y of the row's centre line
    float x;
    float scale;   // plot units per count
};

// A positive step or count as a single, the largest single in place of one
// beyond the range (a hostile rate): it draws as the infinite one would,
// without an undefined conversion.
float single_within_range(double value)
{
    return static_cast<float>(std::min(value, static_cast<double>(FLT_MAX)));
}

float level_of(const PieceCursor &cursor, double value)
{
    return (static_cast<float>(value) - baseline) * cursor.scale + cursor.centre;
}

float sample_level(const TraceChunk &chunk, const PieceCursor &cursor, int32_t i)
{
    return level_of(cursor, chunk_sample(chunk, i));
}

// Moves the cursor to the start of the next row. Returns false when the
// sheet has no further row.
bool next_row(const TraceChunk &chunk, PieceCursor *cursor, float x)
{
    cursor->row++;
    if (cursor->row >= drum_settings.lines_per_sheet)
        return false;
    cursor->centre -= drum_row_pitch;
    baseline = baseline_mean(chunk);
    cursor->x = x;
    return true;
}

// The amplitude scale bar, one row pitch high, in the number column of row
// 1 (of row 0 on sheets of two rows or fewer), labelled in counts.
void draw_scale_bar(const TraceChunk &chunk)
{
    float pitch = drum_row_pitch;
    int32_t bar_row = drum_settings.lines_per_sheet > 2 ? 1 : 0;
    float top = SHEET_TOP - pitch * static_cast<float>(bar_row);
    float bottom = SHEET_TOP - pitch * static_cast<float>(bar_row + 1);
    vexil_color(COLOUR_BLACK);
    vexil_plot(0.225f, top, VEXIL_MOVE);
    vexil_plot(0.175f, top, VEXIL_DRAW);
    vexil_plot(0.175f, bottom, VEXIL_MOVE);
    vexil_plot(0.225f, bottom, VEXIL_DRAW);
    vexil_plot(0.2f, top, VEXIL_MOVE);
    vexil_plot(0.2f, bottom, VEXIL_DRAW);

    char number[64];
    int length = snprintf(number, sizeof number, "%.0f",
                          static_cast<double>(chunk.full_scale / drum_settings.magnification) + 0.5);
    float label_y = top - pitch / 2.0f;
    vexil_text(0.12f, label_y, 0.06f, "COUNTS", 90.0f, -6);
    vexil_text(0.03f, label_y, 0.06f, number, 90.0f, -length);
}

void draw_every_sample(const TraceChunk &chunk, PieceCursor cursor, int32_t skip)
{
    float step = single_within_range(ROW_WIDTH / (static_cast<double>(chunk.rate) *
                                                  drum_settings.line_seconds));
    plot_clamped(cursor.x, sample_level(chunk, cursor, skip), VEXIL_MOVE);
    for (int32_t i = skip + 1; i < chunk.samples; i++) {
        cursor.x += step;
        plot_clamped(cursor.x, sample_level(chunk, cursor, i), VEXIL_DRAW);
        if (cursor.x > ROW_RIGHT) {
            if (!next_row(chunk, &cursor, ROW_LEFT))
                return;
            plot_clamped(cursor.x, sample_level(chunk, cursor, i), VEXIL_MOVE);
        }
    }
}

// One stroke per column from the column's minimum to its maximum; each
// column begins with the last sample of the one before. The last,
// incomplete column of the piece is not drawn.
void draw_envelope(const TraceChunk &chunk, PieceCursor cursor, int32_t skip, float per_column)
{
    float position = static_cast<float>(skip - 1);
    int32_t i = skip;
    double last_start = static_cast<double>(chunk.samples) - std::trunc(per_column) - 1.0;
    plot_clamped(cursor.x, sample_level(chunk, cursor, skip), VEXIL_MOVE);
    for (;;) {
        if (cursor.x > ROW_RIGHT) {
            if (!next_row(chunk, &cursor, ROW_LEFT + COLUMN_WIDTH))
                return;
            plot_clamped(cursor.x, sample_level(chunk, cursor, i), VEXIL_MOVE);
        }
        if (i >= last_start)
            return;
        position += per_column;
        int32_t end = static_cast<int32_t>(position);
        if (end > chunk.samples)
            end = chunk.samples;
        if (end <= i)
            end = i + 1;
        double lowest = chunk_sample(chunk, i);
        double highest = lowest;
        for (int32_t k = i + 1; k < end; k++) {
            double value = chunk_sample(chunk, k);
            lowest = value < lowest ? value : lowest;
            highest = value > highest ? value : highest;
        }
        i = end - 1;
        plot_clamped(cursor.x, level_of(cursor, lowest), VEXIL_DRAW);
        plot_clamped(cursor.x, level_of(cursor, highest), VEXIL_DRAW);
        cursor.x += COLUMN_WIDTH;
    }
}

}  // namespace

bool draw_trace_chunk(TraceChunk chunk)
{
    // An empty piece (the end of a block of exactly 32768 bytes) has
    // nothing to draw, and no mean to take.
    if (chunk.samples <= 0 || (chunk.bytes_per_sample != 2 && chunk.bytes_per_sample != 4))
        return false;
    const DrumSettings &s = drum_settings;
    if (!scale_bar_drawn) {
        draw_scale_bar(chunk);
        baseline = baseline_mean(chunk);
        scale_bar_drawn = true;
    }
    vexil_color(COLOUR_BLACK);

    double since_start = chunk.start_time - s.start_time;
    int32_t skip = 0;
    if (since_start < 0.0) {
        double skipped = std::trunc(-since_start * chunk.rate + 0.5);
        if (skipped >= chunk.samples)
            return false;
        skip = static_cast<int32_t>(skipped);
        since_start = 0.0;
        baseline = baseline_mean(chunk);
    }
    double row = std::trunc(since_start / s.line_seconds);
    if (row >= s.lines_per_sheet)
        return false;

    float pitch = drum_row_pitch;
    PieceCursor cursor;
    cursor.row = static_cast<int32_t>(row);
    cursor.centre = SHEET_TOP - pitch * static_cast<float>(cursor.row) - pitch / 2.0f;
    cursor.x = static_cast<float>((since_start - row * s.line_seconds) * ROW_WIDTH / s.line_seconds +
                                  ROW_LEFT);
    cursor.scale = pitch / chunk.full_scale * s.magnification;

    float per_column = single_within_range(static_cast<double>(chunk.rate) * s.line_seconds /
                                           COLUMNS_PER_LINE);
    if (!s.no_decimation_flag && per_column >= 2.0f)
        draw_envelope(chunk, cursor, skip, per_column);
    else
        draw_every_sample(chunk, cursor, skip);
    return true;
}
