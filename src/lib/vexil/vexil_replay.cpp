// Replay of the display list: each record is mapped to pixels by the display
// scales (normal or rotated) and drawn in batches of thousands of strokes per
// request, so that lists of millions of strokes repaint quickly. Points far
// outside the window are clipped in floating point before any conversion.
#include "vexil_replay.h"
#include "vexil.h"
#include "vexil_display_list.h"
#include "vexil_state.h"

#include <cmath>
#include <cstdio>
#include <vector>

// Pixel positions stay this far around the client area; beyond it lines are
// clipped, so every coordinate fits the 16-bit X protocol.
constexpr double PIXEL_MARGIN = 8192.0;
constexpr double PIXEL_LIMIT = 32767.0;
// Points of one polyline request; a longer run goes on in the next one.
constexpr size_t RUN_LIMIT = 8192;
// Strokes of one segments request (64 kB, well inside the smallest maximum
// request size of the protocol).
constexpr size_t BATCH_LIMIT = 8192;

// A mapped point before truncation: u gives the pixel column, v the row.
struct DevicePoint {
    double u, v;
};

// Dash patterns (on, off, ...) of the pen styles, in pixels.
static const char dash_pattern[] = {18, 6};
static const char dot_pattern[] = {3, 3};
static const char dash_dot_pattern[] = {9, 6, 3, 6};
static const char dash_dot_dot_pattern[] = {9, 3, 3, 3, 3, 3};

struct ReplayContext {
    Display *display;
    Window window;
    GC pen;
    double low_u, high_u, low_v, high_v; // clipping box
    // The server does work for every drawing request (it records the area
    // each one touches), so strokes are gathered: with a solid pen every
    // stroke joins the batch of segments, since the order of strokes of one
    // colour does not change the picture. A dashed pen keeps its pattern
    // going along a run of draws, so runs stay polylines; single strokes,
    // whose pattern starts afresh anyway, still join the batch.
    std::vector<XSegment> batch;
    std::vector<XPoint> run;
    bool solid_pen;
    bool position_valid;
    DevicePoint position;
};

static DevicePoint map_point(double x, double y)
{
    const VexilState &s = vexil_state;
    if (vexil_rotated_display())
        return {y * s.scale_y, x * s.scale_x};
    return {x * s.scale_x, y * s.scale_y};
}

static XPoint to_pixel(DevicePoint point)
{
    XPoint pixel;
    pixel.x = static_cast<short>(std::trunc(point.u));
    double row = std::trunc(point.v);
    pixel.y = static_cast<short>(vexil_rotated_display() ? row : vexil_state.max_y - row);
    return pixel;
}

static bool inside(const ReplayContext &c, DevicePoint p)
{
    return p.u >= c.low_u && p.u <= c.high_u && p.v >= c.low_v && p.v <= c.high_v;
}

// Clips the segment a-b to the box (Liang-Barsky). Returns false when
// nothing of it is inside or a point is not finite.
static bool clip_segment(const ReplayContext &c, DevicePoint &a, DevicePoint &b)
{
    if (!std::isfinite(a.u) || !std::isfinite(a.v) || !std::isfinite(b.u) || !std::isfinite(b.v))
        return false;
    double du = b.u - a.u, dv = b.v - a.v;
    double t0 = 0.0, t1 = 1.0;
    const double p[4] = {-du, du, -dv, dv};
    const double q[4] = {a.u - c.low_u, c.high_u - a.u, a.v - c.low_v, c.high_v - a.v};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        double t = q[i] / p[i];
        if (p[i] < 0.0) {
            if (t > t1)
                return false;
            if (t > t0)
                t0 = t;
        } else {
            if (t < t0)
                return false;
            if (t < t1)
                t1 = t;
        }
    }
    DevicePoint start = {a.u + t0 * du, a.v + t0 * dv};
    DevicePoint end = {a.u + t1 * du, a.v + t1 * dv};
    a = start;
    b = end;
    return true;
}

static void flush_batch(ReplayContext &c)
{
    if (!c.batch.empty())
        XDrawSegments(c.display, c.window, c.pen, c.batch.data(), static_cast<int>(c.batch.size()));
    c.batch.clear();
}

static void add_stroke(ReplayContext &c, XPoint from, XPoint to)
{
    if (c.batch.size() >= BATCH_LIMIT)
        flush_batch(c);
    c.batch.push_back({from.x, from.y, to.x, to.y});
}

// Ends the current run of draws: a single stroke joins the batch, a longer
// run is drawn as one polyline.
static void flush_run(ReplayContext &c)
{
    if (c.run.size() == 2)
        add_stroke(c, c.run[0], c.run[1]);
    else if (c.run.size() > 2)
        XDrawLines(c.display, c.window, c.pen, c.run.data(), static_cast<int>(c.run.size()),
                   CoordModeOrigin);
    c.run.clear();
}

// Draws everything gathered so far (before the pen changes).
static void flush_strokes(ReplayContext &c)
{
    flush_run(c);
    flush_batch(c);
}

static void draw_to(ReplayContext &c, DevicePoint target)
{
    DevicePoint a = c.position, b = target;
    bool had_position = c.position_valid;
    c.position = target;
    c.position_valid = std::isfinite(target.u) && std::isfinite(target.v);
    if (!had_position)
        return;
    if (inside(c, a) && inside(c, b)) {
        if (c.solid_pen) {
            add_stroke(c, to_pixel(a), to_pixel(b));
            return;
        }
        if (c.run.size() >= RUN_LIMIT) {
            XPoint last = c.run.back();
            flush_run(c);
            c.run.push_back(last);
        }
        if (c.run.empty())
            c.run.push_back(to_pixel(a));
        c.run.push_back(to_pixel(b));
        return;
    }
    // A line reaching far outside: its clipped piece is a stroke of its own.
    flush_run(c);
    if (clip_segment(c, a, b))
        add_stroke(c, to_pixel(a), to_pixel(b));
}

static void move_to(ReplayContext &c, DevicePoint target)
{
    flush_run(c);
    c.position = target;
    c.position_valid = std::isfinite(target.u) && std::isfinite(target.v);
}

// Colour of an 0x00BBGGRR value as a pixel of the default colour map.
static unsigned long pixel_of(Display *display, uint32_t rgb)
{
    XColor colour;
    colour.red = static_cast<unsigned short>((rgb & 0xFF) * 257);
    colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 257);
    colour.blue = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    Visual *visual = DefaultVisual(display, DefaultScreen(display));
    if (visual->c_class == TrueColor) {
        // Scale each channel into its mask; no server round trip.
        unsigned long pixel = 0;
        const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
        const unsigned short values[3] = {colour.red, colour.green, colour.blue};
        for (int i = 0; i < 3; i++) {
            unsigned long mask = masks[i];
            if (mask == 0)
                continue;
            int shift = 0;
            while (((mask >> shift) & 1) == 0)
                shift++;
            unsigned long width_mask = mask >> shift;
            pixel |= ((values[i] * width_mask / 65535) << shift) & mask;
        }
        return pixel;
    }
    if (XAllocColor(display, DefaultColormap(display, DefaultScreen(display)), &colour))
        return colour.pixel;
    return BlackPixel(display, DefaultScreen(display));
}

static void select_pen(ReplayContext &c, int32_t style, uint32_t rgb)
{
    flush_strokes(c);
    XSetForeground(c.display, c.pen, pixel_of(c.display, rgb));
    const char *pattern = nullptr;
    int length = 0;
    switch (style) {
    case VEXIL_PEN_DASH:
        pattern = dash_pattern, length = sizeof dash_pattern;
        break;
    case VEXIL_PEN_DOT:
        pattern = dot_pattern, length = sizeof dot_pattern;
        break;
    case VEXIL_PEN_DASH_DOT:
        pattern = dash_dot_pattern, length = sizeof dash_dot_pattern;
        break;
    case VEXIL_PEN_DASH_DOT_DOT:
        pattern = dash_dot_dot_pattern, length = sizeof dash_dot_dot_pattern;
        break;
    default:
        break;
    }
    if (pattern != nullptr)
        XSetDashes(c.display, c.pen, 0, pattern, length);
    XSetLineAttributes(c.display, c.pen, 0, pattern != nullptr ? LineOnOffDash : LineSolid,
                       CapNotLast, JoinMiter);
    c.solid_pen = pattern == nullptr;
}

static double clamp_pixel(double value, double low, double high)
{
    return value < low ? low : value > high ? high : value;
}

// Fills the rectangle between two corners; the pen's settings are kept.
static void fill_rectangle(ReplayContext &c, const unsigned char *record)
{
    flush_strokes(c);
    int16_t colour = vexil_load_int16(record + 4);
    DevicePoint a = map_point(vexil_load_float32(record + 6), vexil_load_float32(record + 10));
    DevicePoint b = map_point(vexil_load_float32(record + 14), vexil_load_float32(record + 18));
    if (!std::isfinite(a.u) || !std::isfinite(a.v) || !std::isfinite(b.u) || !std::isfinite(b.v))
        return;
    XPoint corner_a = to_pixel({clamp_pixel(a.u, c.low_u, c.high_u),
                                clamp_pixel(a.v, c.low_v, c.high_v)});
    XPoint corner_b = to_pixel({clamp_pixel(b.u, c.low_u, c.high_u),
                                clamp_pixel(b.v, c.low_v, c.high_v)});
    int left = corner_a.x < corner_b.x ? corner_a.x : corner_b.x;
    int right = corner_a.x < corner_b.x ? corner_b.x : corner_a.x;
    int top = corner_a.y < corner_b.y ? corner_a.y : corner_b.y;
    int bottom = corner_a.y < corner_b.y ? corner_b.y : corner_a.y;
    if (right <= left || bottom <= top)
        return;
    XGCValues saved;
    XGetGCValues(c.display, c.pen, GCForeground, &saved);
    XSetForeground(c.display, c.pen, pixel_of(c.display, vexil_color_ref(colour)));
    XFillRectangle(c.display, c.window, c.pen, left, top, static_cast<unsigned>(right - left),
                   static_cast<unsigned>(bottom - top));
    XSetForeground(c.display, c.pen, saved.foreground);
}

void vexil_paint_list(Display *display, Window window, GC pen)
{
    const VexilState &s = vexil_state;
    ReplayContext c;
    c.display = display;
    c.window = window;
    c.pen = pen;
    c.low_u = -PIXEL_MARGIN;
    c.low_v = -PIXEL_MARGIN;
    c.high_u = clamp_pixel(s.max_x + PIXEL_MARGIN, 0.0, PIXEL_LIMIT);
    c.high_v = clamp_pixel(s.max_y + PIXEL_MARGIN, 0.0, PIXEL_LIMIT);
    // Strokes before the first pen record keep the pen of the last repaint.
    XGCValues pen_values;
    c.solid_pen = XGetGCValues(display, pen, GCLineStyle, &pen_values) == 0 ||
                  pen_values.line_style == LineSolid;
    c.position_valid = false;
    c.position = {0.0, 0.0};
    c.run.reserve(RUN_LIMIT + 1);
    c.batch.reserve(BATCH_LIMIT);

    const unsigned char *list = s.display_list;
    int32_t length = s.display_list_length;
    int32_t offset = 0;
    while (list != nullptr && offset + PAINT_TAG_SIZE <= length) {
        const unsigned char *record = list + offset;
        int32_t tag = vexil_load_int32(record);
        int32_t size = tag == PAINT_FILL ? PAINT_FILL_SIZE : PAINT_POINT_SIZE;
        if (tag == PAINT_END)
            break;
        if (tag < PAINT_MOVE || tag > PAINT_FILL || offset + size > length) {
            printf("ERROR: Unrecognized paint tag type: %d\n", static_cast<int>(tag));
            break;
        }
        if (tag == PAINT_MOVE)
            move_to(c, map_point(vexil_load_float32(record + 4), vexil_load_float32(record + 8)));
        else if (tag == PAINT_DRAW)
            draw_to(c, map_point(vexil_load_float32(record + 4), vexil_load_float32(record + 8)));
        else if (tag == PAINT_PEN)
            select_pen(c, vexil_load_int32(record + 4),
                       static_cast<uint32_t>(vexil_load_int32(record + 8)));
        else
            fill_rectangle(c, record);
        offset += size;
    }
    flush_strokes(c);
}
