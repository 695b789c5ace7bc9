// In-process tests of the Vexil library: the stroke font table, the display
// list records of the drawing calls, line types, colours, origin shifts and
// text strokes, and the window-key table. Runs without a display: plot mode
// 1 then has no window, but its display list is still kept.
#include "vexil.h"
#include "vexil_display_list.h"
#include "vexil_font.h"
#include "vexil_keymap.h"
#include "vexil_state.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

struct Record {
    int32_t tag;
    double a, b; // x and y, or pen style and colour
};

void ensure_ready()
{
    static bool done = false;
    if (!done) {
        unsetenv("DISPLAY");
        ASSERT_EQ(vexil_init(""), 1);
        done = true;
    }
}

// The display list as records (fill records report x1 and y1).
std::vector<Record> display_records()
{
    std::vector<Record> records;
    const unsigned char *list = vexil_state.display_list;
    int32_t offset = 0;
    while (list != nullptr && offset + 4 <= vexil_state.display_list_length) {
        int32_t tag = vexil_load_int32(list + offset);
        if (tag == PAINT_END)
            break;
        if (tag == PAINT_PEN)
            records.push_back({tag, static_cast<double>(vexil_load_int32(list + offset + 4)),
                               static_cast<double>(static_cast<uint32_t>(vexil_load_int32(list + offset + 8)))});
        else if (tag == PAINT_FILL)
            records.push_back({tag, vexil_load_float32(list + offset + 6), vexil_load_float32(list + offset + 10)});
        else
            records.push_back({tag, vexil_load_float32(list + offset + 4), vexil_load_float32(list + offset + 8)});
        offset += tag == PAINT_FILL ? PAINT_FILL_SIZE : PAINT_POINT_SIZE;
    }
    return records;
}

TEST(StrokeFont, ShapeAnchorsAndRanges)
{
    const struct { char character; int16_t index; } anchors[] = {
        {'!', 1}, {'"', 20}, {'0', 168}, {'A', 340}, {'a', 557}, {'x', 771}, {'~', 821},
    };
    for (const auto &anchor : anchors) {
        EXPECT_EQ(StrokeFont.index[static_cast<int>(anchor.character)], anchor.index) << anchor.character;
    }
    for (int code = 0; code <= 32; code++) {
        EXPECT_EQ(StrokeFont.index[code], 0) << code;
    }
    EXPECT_EQ(StrokeFont.index[127], 0);

    // Glyphs follow each other: each ends with (0, 0, 0) right before the next.
    int expected_start = 1;
    for (int code = 33; code <= 126; code++) {
        ASSERT_EQ(StrokeFont.index[code], expected_start) << code;
        int t = expected_start - 1;
        for (;; t++) {
            ASSERT_LT(t, STROKE_FONT_TRIPLES) << code;
            const StrokeTriple &s = StrokeFont.strokes[t];
            EXPECT_TRUE(s.pen == 0 || s.pen == 1) << code;
            EXPECT_TRUE(s.x >= 0 && s.x <= 15 && s.y >= -3 && s.y <= 16) << code;
            bool letter_or_digit = (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') ||
                                   (code >= 'a' && code <= 'z');
            bool terminator = s.pen == 0 && s.x == 0 && s.y == 0;
            if (letter_or_digit && !terminator) {
                EXPECT_TRUE(s.x >= 2 && s.x <= 15) << code;
            }
            if (terminator)
                break;
        }
        EXPECT_NE(t, expected_start - 1) << "glyph without strokes: " << code;
        expected_start = t + 2;
    }
    EXPECT_EQ(expected_start - 1, STROKE_FONT_TRIPLES);
}

TEST(StrokeFont, GivenGlyphs)
{
    const struct { char character; std::vector<int> triples; } glyphs[] = {
        {'-', {0, 3, 8, 1, 13, 8, 0, 0, 0}},
        {'1', {0, 8, 0, 1, 8, 16, 1, 4, 13, 0, 4, 0, 1, 12, 0, 0, 0, 0}},
        {'A', {0, 2, 0, 1, 8, 16, 1, 14, 0, 0, 12, 6, 1, 4, 6, 0, 0, 0}},
        {'O', {0, 10, 0, 1, 6, 0, 1, 2, 4, 1, 2, 12, 1, 6, 16, 1, 10, 16, 1, 14, 12, 1, 14, 4,
               1, 10, 0, 0, 0, 0}},
        {'0', {0, 6, 16, 1, 10, 16, 1, 14, 12, 1, 14, 4, 1, 10, 0, 1, 6, 0, 1, 2, 4, 1, 2, 12,
               1, 6, 16, 0, 14, 16, 1, 2, 0, 0, 0, 0}},
        {'x', {0, 2, 10, 1, 12, 0, 0, 12, 10, 1, 2, 0, 0, 0, 0}},
        {'g', {0, 12, 10, 1, 12, 0, 1, 9, -3, 1, 5, -3, 1, 2, 0, 0, 12, 8, 1, 9, 10, 1, 5, 10,
               1, 2, 7, 1, 2, 3, 1, 5, 0, 1, 9, 0, 1, 12, 2, 0, 0, 0}},
        {'.', {0, 4, 3, 1, 7, 3, 1, 7, 0, 1, 4, 0, 1, 4, 3, 0, 0, 0}},
    };
    for (const auto &glyph : glyphs) {
        int first = StrokeFont.index[static_cast<int>(glyph.character)] - 1;
        for (size_t i = 0; i < glyph.triples.size() / 3; i++) {
            const StrokeTriple &s = StrokeFont.strokes[first + static_cast<int>(i)];
            EXPECT_EQ((std::vector<int>{s.pen, s.x, s.y}),
                      (std::vector<int>{glyph.triples[3 * i], glyph.triples[3 * i + 1], glyph.triples[3 * i + 2]}))
                << glyph.character << " triple " << i;
        }
    }
}

TEST(DisplayList, PenRecordsColoursAndLineTypes)
{
    ensure_ready();
    ASSERT_EQ(vexil_begin(1), 1);
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_color(4);
    vexil_color(12);
    vexil_line_type(10);
    EXPECT_EQ(vexil_state.line_type, 9);
    vexil_plot(2.0f, 2.0f, VEXIL_DRAW);
    vexil_line_type(-1);
    EXPECT_EQ(vexil_state.line_type, 0);
    vexil_color(16);
    vexil_plot(1.0f, 0.5f, VEXIL_DRAW_RELATIVE);
    vexil_fill_rect(1.0f, 2.0f, 3.0f, 4.0f, 2);
    std::vector<Record> records = display_records();
    ASSERT_EQ(records.size(), 7u);
    // Black solid pen before the first point; one pen for the two colours.
    EXPECT_EQ(records[0].tag, PAINT_PEN);
    EXPECT_EQ(records[0].a, VEXIL_PEN_SOLID);
    EXPECT_EQ(records[0].b, 0x000000);
    EXPECT_EQ(records[1].tag, PAINT_MOVE);
    EXPECT_EQ(records[2].tag, PAINT_PEN);
    EXPECT_EQ(records[2].a, VEXIL_PEN_DASH_DOT);
    EXPECT_EQ(records[2].b, 0xC1B6FF);
    EXPECT_EQ(records[3].tag, PAINT_DRAW);
    EXPECT_EQ(records[4].tag, PAINT_PEN);
    EXPECT_EQ(records[4].b, 0xFFFFFF); // 16 shows white
    EXPECT_EQ(records[5].tag, PAINT_DRAW);
    EXPECT_FLOAT_EQ(static_cast<float>(records[5].a), 3.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(records[5].b), 2.5f);
    EXPECT_EQ(vexil_state.colour_index, 16);
    // The fill goes in as it is, with no pen record before it.
    EXPECT_EQ(records[6].tag, PAINT_FILL);
    EXPECT_FLOAT_EQ(static_cast<float>(records[6].a), 1.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(records[6].b), 2.0f);
    vexil_clear();
    EXPECT_TRUE(display_records().empty());
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    EXPECT_EQ(vexil_state.plot_state, VEXIL_READY);
    EXPECT_EQ(vexil_state.display_list, nullptr);
}

TEST(DisplayList, OriginShiftAndWindowRelativePoints)
{
    ensure_ready();
    ASSERT_EQ(vexil_begin(1), 1);
    vexil_plot(2.0f, 1.0f, -VEXIL_MOVE);
    EXPECT_EQ(vexil_state.xmin, -2.0);
    EXPECT_EQ(vexil_state.ymin, -1.0);
    EXPECT_EQ(vexil_state.xmax, 8.0);
    EXPECT_EQ(vexil_state.ymax, 7.0);
    EXPECT_EQ(vexil_state.current_x, 0.0);
    EXPECT_EQ(vexil_state.current_y, 0.0);
    vexil_plot(1.0f, 0.0f, VEXIL_DRAW);
    std::vector<Record> records = display_records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_FLOAT_EQ(static_cast<float>(records[1].a), 2.0f); // 2 - 0
    EXPECT_FLOAT_EQ(static_cast<float>(records[2].a), 3.0f); // 1 - (-2)
    EXPECT_FLOAT_EQ(static_cast<float>(records[2].b), 1.0f);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);

    // The next plot starts with the default window again; a relative first
    // code starts where the previous plot left the pen.
    ASSERT_EQ(vexil_begin(1), 1);
    EXPECT_EQ(vexil_state.xmin, 0.0);
    vexil_plot(0.5f, 0.5f, VEXIL_MOVE_RELATIVE);
    EXPECT_DOUBLE_EQ(vexil_state.current_x, 1.5);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);

    // In a reversed window the point reached keeps its place on screen: the
    // origin (0, 0) afterwards is recorded where (2, 1) was.
    ASSERT_EQ(vexil_begin(1), 1);
    vexil_window(10.0f, 0.0f, 0.0f, 8.0f);
    vexil_plot(2.0f, 1.0f, -VEXIL_MOVE);
    EXPECT_EQ(vexil_state.xmin, 8.0);
    EXPECT_EQ(vexil_state.xmax, -2.0);
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    records = display_records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].a, records[2].a); // 2 - 10 and 0 - 8
    EXPECT_EQ(records[1].b, records[2].b);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
}

// Points beyond the float range reach the display list as infinities, never
// through an out-of-range conversion: relative moves that add up past it,
// and text drawn near the float limit.
TEST(DisplayList, PointsBeyondTheFloatRange)
{
    ensure_ready();
    ASSERT_EQ(vexil_begin(1), 1);
    vexil_plot(3e38f, -3e38f, VEXIL_MOVE_RELATIVE);
    vexil_plot(3e38f, -3e38f, VEXIL_MOVE_RELATIVE);
    vexil_text(3e38f, 0.0f, 1e38f, "-", 0.0f, 1);
    std::vector<Record> records = display_records();
    ASSERT_GE(records.size(), 5u);
    EXPECT_EQ(records[2].a, INFINITY);
    EXPECT_EQ(records[2].b, -INFINITY);
    EXPECT_EQ(records[4].a, INFINITY); // 3e38 plus 13 units of a 1e38 cell
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
}

TEST(DisplayList, TextStrokesAndStates)
{
    ensure_ready();
    vexil_text(0.0f, 0.0f, 1.0f, "A", 0.0f, 1); // no plot open: nothing
    EXPECT_EQ(vexil_state.display_list, nullptr);
    ASSERT_EQ(vexil_begin(1), 1);
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    vexil_text(0.0f, 0.0f, 1.6f, "-", 0.0f, 1);
    vexil_text(4.0f, 4.0f, 1.0f, "abc", 0.0f, 0); // n = 0: only the pen moves
    std::vector<Record> records = display_records();
    ASSERT_EQ(records.size(), 7u);
    const double expected[][3] = {
        {PAINT_MOVE, 0.3, 0.8}, {PAINT_DRAW, 1.3, 0.8}, {PAINT_MOVE, 0, 0}, {PAINT_MOVE, 0, 0},
        {PAINT_MOVE, 4, 4},
    };
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(records[i + 2].tag, expected[i][0]) << i;
        EXPECT_NEAR(records[i + 2].a, expected[i][1], 1e-6) << i;
        EXPECT_NEAR(records[i + 2].b, expected[i][2], 1e-6) << i;
    }
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);

    // Plot mode 3 and a plot without a window: the waits return 0 at once.
    ASSERT_EQ(vexil_begin(1), 1);
    float x = 7.0f, y = 7.0f;
    EXPECT_EQ(vexil_wait_event(1), 0);
    EXPECT_EQ(gcursor(&x, &y), 0);
    EXPECT_EQ(x, 7.0f);
    vexil_plot(0.0f, 0.0f, -VEXIL_END_PLOT);
    EXPECT_EQ(vexil_begin(1), 1);
    EXPECT_EQ(vexil_begin(1), 0); // a plot is open already
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
}

TEST(WindowKeys, VirtualKeyTable)
{
    const struct { unsigned long keysym; int32_t virtual_key; } keys[] = {
        {XK_a, 'A'}, {XK_Z, 'Z'}, {XK_7, '7'}, {XK_Left, 37}, {XK_Shift_L, 16},
        {XK_Escape, 27}, {XK_F1, 112}, {XK_F12, 123}, {XK_KP_3, 0x63}, {XK_Return, 13},
        {XK_comma, 0xBC}, {XK_eacute, 0},
    };
    for (const auto &key : keys) {
        EXPECT_EQ(vexil_virtual_key_of(key.keysym), key.virtual_key) << key.keysym;
    }
}

TEST(Colours, Table)
{
    EXPECT_EQ(vexil_color_ref(0), 0xFFFFFFu);
    EXPECT_EQ(vexil_color_ref(1), 0xFF0000u);
    EXPECT_EQ(vexil_color_ref(6), 0x13458Bu);
    EXPECT_EQ(vexil_color_ref(15), 0xBFBFBFu);
    EXPECT_EQ(vexil_color_ref(16), 0xFFFFFFu);
    EXPECT_EQ(vexil_color_ref(-3), 0xFFFFFFu);
    EXPECT_EQ(vexil_color_count(), 16);
    EXPECT_EQ(vexil_video_mode(), 18);
}

} // namespace
