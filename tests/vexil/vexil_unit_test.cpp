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
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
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

// The triples of one glyph, its terminator left out.
std::vector<StrokeTriple> glyph_triples(char character)
{
    std::vector<StrokeTriple> triples;
    for (int t = StrokeFont.index[static_cast<unsigned char>(character)] - 1; t >= 0 && t < STROKE_FONT_TRIPLES;
         t++) {
        const StrokeTriple &s = StrokeFont.strokes[t];
        if (s.pen == 0 && s.x == 0 && s.y == 0)
            break;
        triples.push_back(s);
    }
    return triples;
}

struct Segment {
    double x1, y1, x2, y2;
};

// The lines a glyph draws, in glyph units.
std::vector<Segment> glyph_segments(char character)
{
    std::vector<Segment> segments;
    double x = 0, y = 0;
    for (const StrokeTriple &s : glyph_triples(character)) {
        if (s.pen == 1)
            segments.push_back({x, y, static_cast<double>(s.x), static_cast<double>(s.y)});
        x = s.x;
        y = s.y;
    }
    return segments;
}

struct Box {
    int left, bottom, right, top;
};

// The dots of a glyph: closed axis-parallel rectangles drawn as four lines
// in a row, as the period is drawn.
std::vector<Box> glyph_dots(char character)
{
    std::vector<StrokeTriple> t = glyph_triples(character);
    std::vector<Box> dots;
    for (size_t i = 0; i + 4 < t.size(); i++) {
        bool rectangle = t[i + 4].x == t[i].x && t[i + 4].y == t[i].y;
        for (size_t k = 1; k <= 4; k++) {
            bool horizontal = t[i + k].y == t[i + k - 1].y && t[i + k].x != t[i + k - 1].x;
            bool vertical = t[i + k].x == t[i + k - 1].x && t[i + k].y != t[i + k - 1].y;
            rectangle = rectangle && t[i + k].pen == 1 && (horizontal || vertical);
        }
        if (rectangle) {
            dots.push_back({std::min<int>(t[i].x, t[i + 2].x), std::min<int>(t[i].y, t[i + 2].y),
                            std::max<int>(t[i].x, t[i + 2].x), std::max<int>(t[i].y, t[i + 2].y)});
            i += 3;
        }
    }
    return dots;
}

// Length of the part of a segment inside a closed box (Liang-Barsky clip).
double length_inside(const Segment &s, const Box &box)
{
    double dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {s.x1 - box.left, box.right - s.x1, s.y1 - box.bottom, box.top - s.y1};
    double t0 = 0, t1 = 1;
    for (int k = 0; k < 4; k++) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return 0;
            continue;
        }
        double r = q[k] / p[k];
        if (p[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    return t1 > t0 ? (t1 - t0) * std::hypot(dx, dy) : 0;
}

// Every dot is the period's square, drawn once round: the same size, and
// no other line of the glyph inside it or over its edges.
TEST(StrokeFont, DotsAreThePeriodsSquare)
{
    std::vector<Box> period = glyph_dots('.');
    ASSERT_EQ(period.size(), 1u);
    const int width = period[0].right - period[0].left, height = period[0].top - period[0].bottom;
    ASSERT_EQ(width, 3);
    ASSERT_EQ(height, 3);
    const struct { char character; size_t dots; } cases[] = {
        {'.', 1}, {',', 1}, {':', 2}, {';', 2}, {'!', 1}, {'?', 1}, {'i', 1}, {'j', 1},
    };
    for (const auto &c : cases) {
        std::vector<Box> dots = glyph_dots(c.character);
        EXPECT_EQ(dots.size(), c.dots) << c.character;
        for (const Box &dot : dots) {
            EXPECT_EQ(dot.right - dot.left, width) << c.character << " dot at " << dot.left << "," << dot.bottom;
            EXPECT_EQ(dot.top - dot.bottom, height) << c.character << " dot at " << dot.left << "," << dot.bottom;
            double ink = 0;
            for (const Segment &s : glyph_segments(c.character))
                ink += length_inside(s, dot);
            EXPECT_DOUBLE_EQ(ink, 2.0 * (width + height))
                << c.character << " dot at " << dot.left << "," << dot.bottom << " is filled or drawn twice";
        }
    }
    // The dots of i and j top out at 14 and stay clear of the stem below.
    for (char c : {'i', 'j'}) {
        std::vector<Box> dots = glyph_dots(c);
        ASSERT_EQ(dots.size(), 1u) << c;
        EXPECT_EQ(dots[0].top, 14) << c;
        for (const StrokeTriple &s : glyph_triples(c)) {
            bool in_dot = s.x >= dots[0].left && s.x <= dots[0].right && s.y >= dots[0].bottom;
            EXPECT_TRUE(in_dot || s.y < dots[0].bottom) << c;
        }
    }
}

// The x extent, in cells, of what each character of a text drawn with
// height 1 inks on or above the baseline, read back from the display list.
std::vector<std::pair<double, double>> inked_extents(const char *text)
{
    const int n = static_cast<int>(strlen(text));
    std::vector<std::pair<double, double>> extents(n, {INFINITY, -INFINITY});
    EXPECT_EQ(vexil_begin(1), 1);
    vexil_text(0.0f, 0.0f, 1.0f, text, 0.0f, n);
    double x = 0, y = 0;
    for (const Record &r : display_records()) {
        if (r.tag == PAINT_DRAW && (y >= 0 || r.b >= 0)) {
            // The part at or above the baseline belongs to the cell of its middle.
            double x1 = x, x2 = r.a;
            if (y < 0)
                x1 = x + (r.a - x) * (-y / (r.b - y));
            else if (r.b < 0)
                x2 = x + (r.a - x) * (y / (y - r.b));
            int cell = static_cast<int>(std::floor((x1 + x2) / 2));
            if (cell >= 0 && cell < n) {
                extents[cell].first = std::min({extents[cell].first, x1, x2});
                extents[cell].second = std::max({extents[cell].second, x1, x2});
            }
        }
        if (r.tag == PAINT_DRAW || r.tag == PAINT_MOVE) {
            x = r.a;
            y = r.b;
        }
    }
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    return extents;
}

// A comma sits where the period sits, so "0.0,0.0" has the gaps of
// "0.0.0.0": the blank before and after each separator alike.
TEST(StrokeFont, CommaSpacesLikeThePeriod)
{
    ensure_ready();
    std::vector<std::pair<double, double>> periods = inked_extents("0.0.0.0");
    std::vector<std::pair<double, double>> mixed = inked_extents("0.0,0.0");
    ASSERT_EQ(periods.size(), mixed.size());
    for (size_t i = 0; i + 1 < mixed.size(); i++) {
        EXPECT_NEAR(mixed[i + 1].first - mixed[i].second, periods[i + 1].first - periods[i].second, 1e-6)
            << "gap after character " << i << " of 0.0,0.0";
    }
    EXPECT_NEAR(periods[3].first - periods[2].second, 6.0 / 16, 1e-6); // the given glyphs' gap
}

// The brackets and the bar span the same height: from the top of a capital
// down to the descenders' depth; each closing one mirrors its opening one.
TEST(StrokeFont, BracketsReachTheDescenderDepth)
{
    auto y_range = [](char c) {
        std::pair<int, int> range = {100, -100};
        for (const StrokeTriple &s : glyph_triples(c)) {
            range.first = std::min<int>(range.first, s.y);
            range.second = std::max<int>(range.second, s.y);
        }
        return range;
    };
    const int depth = y_range('g').first, top = y_range('A').second;
    ASSERT_EQ(depth, -3);
    ASSERT_EQ(top, 16);
    for (char c : {'(', ')', '[', ']', '{', '}', '|'}) {
        EXPECT_EQ(y_range(c), std::make_pair(depth, top)) << c;
    }
    // The cell's middle is x = 8: a closing bracket is its opening one mirrored there.
    auto lines = [](char c, bool mirror) {
        std::vector<std::vector<double>> set;
        for (const Segment &s : glyph_segments(c)) {
            std::vector<double> a = {mirror ? 16 - s.x1 : s.x1, s.y1}, b = {mirror ? 16 - s.x2 : s.x2, s.y2};
            if (b < a)
                std::swap(a, b);
            set.push_back({a[0], a[1], b[0], b[1]});
        }
        std::sort(set.begin(), set.end());
        return set;
    };
    for (const char *pair : {"()", "[]", "{}"}) {
        EXPECT_EQ(lines(pair[0], false), lines(pair[1], true)) << pair;
    }
}

// The lower-case z is the capital Z brought down to the x-height: the same
// strokes in the same order, with nothing added.
TEST(StrokeFont, LowerZIsTheCapitalShape)
{
    auto normalised = [](char c) {
        std::vector<StrokeTriple> t = glyph_triples(c);
        int left = 100, right = -100, bottom = 100, top = -100;
        for (const StrokeTriple &s : t) {
            left = std::min<int>(left, s.x);
            right = std::max<int>(right, s.x);
            bottom = std::min<int>(bottom, s.y);
            top = std::max<int>(top, s.y);
        }
        std::vector<std::vector<double>> shape;
        for (const StrokeTriple &s : t)
            shape.push_back({static_cast<double>(s.pen), static_cast<double>(s.x - left) / (right - left),
                             static_cast<double>(s.y - bottom) / (top - bottom)});
        return shape;
    };
    EXPECT_EQ(normalised('z'), normalised('Z'));
    int x_height = 0;
    for (const StrokeTriple &s : glyph_triples('x'))
        x_height = std::max<int>(x_height, s.y);
    for (const StrokeTriple &s : glyph_triples('z')) {
        EXPECT_TRUE(s.y >= 0 && s.y <= x_height) << "z reaches " << static_cast<int>(s.y);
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

// A part of the picture drawn again after a rewind to its mark replaces the
// earlier drawing: the list keeps one copy however often it is redrawn, and
// what follows the mark is drawn with the pen now selected.
TEST(DisplayList, RewindReplacesWhatIsRedrawn)
{
    ensure_ready();
    EXPECT_EQ(vexil_display_mark(), 0); // no plot, no list
    ASSERT_EQ(vexil_begin(1), 1);
    vexil_color(4);
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_plot(2.0f, 1.0f, VEXIL_DRAW);
    const int32_t mark = vexil_display_mark();
    const size_t base = display_records().size();
    ASSERT_EQ(base, 3u);
    int32_t first_length = 0;
    for (int redraw = 0; redraw < 100; redraw++) {
        vexil_display_rewind(mark);
        vexil_color(2);
        vexil_line_type(1);
        for (int i = 0; i < 10; i++)
            vexil_plot(static_cast<float>(i), 2.0f, i == 0 ? VEXIL_MOVE : VEXIL_DRAW);
        vexil_fill_rect(0.0f, 0.0f, 1.0f, 1.0f, 3);
        if (redraw == 0)
            first_length = vexil_state.display_list_length;
        // The first drawing had nothing to drop; later ones begin with the
        // pen put back by the rewind.
        EXPECT_EQ(vexil_state.display_list_length,
                  first_length + (redraw == 0 ? 0 : PAINT_PEN_SIZE)) << redraw;
    }
    // Drawn on without selecting a pen: the rewind put the pen in force
    // (green, dashed) behind the mark, not the red solid pen of the records
    // before it.
    vexil_display_rewind(mark);
    vexil_plot(5.0f, 5.0f, VEXIL_DRAW);
    std::vector<Record> records = display_records();
    ASSERT_EQ(records.size(), base + 2);
    EXPECT_EQ(records[0].b, 0x0000FF);
    EXPECT_EQ(records[base].tag, PAINT_PEN);
    EXPECT_EQ(records[base].a, VEXIL_PEN_DASH);
    EXPECT_EQ(records[base].b, 0x00FF00);
    EXPECT_EQ(records[base + 1].tag, PAINT_DRAW);
    // A mark at the end, before the start or beyond the list drops nothing.
    const int32_t length = vexil_state.display_list_length;
    for (int32_t odd : {vexil_display_mark(), -1, length, INT32_MAX}) {
        vexil_display_rewind(odd);
        EXPECT_EQ(vexil_state.display_list_length, length) << odd;
    }
    // A new list starts at 0 again.
    vexil_clear();
    EXPECT_EQ(vexil_display_mark(), 0);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    EXPECT_EQ(vexil_display_mark(), 0);
}

// Runs draw in a child process whose address space is limited to what it
// uses now and 24 MB more; returns its exit code (or -1) and the lines of
// its standard output but the window's (there is no display).
int run_with_little_memory(int (*draw)(void), std::vector<std::string> *lines)
{
    fflush(stdout);
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        long pages = 0;
        FILE *statm = fopen("/proc/self/statm", "r");
        if (statm == nullptr || fscanf(statm, "%ld", &pages) != 1)
            _exit(90);
        fclose(statm);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max =
            static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (24u << 20);
        if (setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(91);
        int code = draw();
        fflush(stdout);
        _exit(code);
    }
    close(fds[1]);
    // Read as it comes: a child that printed a line per refused record
    // would fill the pipe long before it ends.
    std::string line;
    char buffer[65536];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0) {
        for (ssize_t i = 0; i < got; i++) {
            if (buffer[i] != '\n') {
                line += buffer[i];
                continue;
            }
            if (!line.starts_with("ERROR: CreateWindow() failed")) {
                if (lines->size() < 10)
                    lines->push_back(line);
                else
                    lines->back() = "(and more)";
            }
            line.clear();
        }
    }
    close(fds[0]);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Two lists drawn beyond the memory left: 19 MB of records each, where a
// list of 16 MB must grow to 32 MB.
int draw_beyond_memory(void)
{
    constexpr int32_t POINTS_PER_LIST = 1600000;
    if (vexil_begin(1) != 1)
        return 10;
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    const int32_t mark = vexil_display_mark();
    for (int list = 0; list < 2; list++) {
        for (int i = 0; i < POINTS_PER_LIST; i++)
            vexil_plot(static_cast<float>(i % 10), 1.0f, VEXIL_DRAW);
        if (vexil_state.display_list_length >= POINTS_PER_LIST * PAINT_POINT_SIZE)
            return 11; // the limit did not bite
        if (list == 0) {
            // The plot goes on: a rewind makes room again, and later a new
            // list may report its own failure once.
            vexil_display_rewind(mark);
            vexil_plot(1.0f, 1.0f, VEXIL_DRAW);
            if (vexil_state.display_list_length !=
                mark + PAINT_TAG_SIZE + PAINT_PEN_SIZE + PAINT_POINT_SIZE)
                return 12;
            printf("drawn on\n");
            vexil_clear();
        }
    }
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    return 0;
}

// A list that can no longer grow says so once, not for every record that it
// then refuses, and the plot goes on.
TEST(DisplayList, GrowthFailureReportedOncePerList)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer needs more address space than the limit leaves";
#endif
    ensure_ready();
    std::vector<std::string> lines;
    ASSERT_EQ(run_with_little_memory(draw_beyond_memory, &lines), 0);
    const std::vector<std::string> expected = {"ERROR: realloc failed, not enough memory!",
                                               "drawn on",
                                               "ERROR: realloc failed, not enough memory!"};
    EXPECT_EQ(lines, expected);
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
