// Event circles over the base map and the side panel beside it. The
// rectangle fills reach only the screen, so a hardcopy shows no key square.
#include "event_symbols.h"
#include "event_list.h"
#include "map_layers.h"

#include "time_format.h"
#include "vexil.h"

#include <algorithm>

// Draws the event circles over the map and the side panel to its right. plot_events takes the size
// of each circle from the legend classes, by magnitude or by depth, and draws the newest event
// last in its own pen. The panel is laid out in map units from the map's right edge.
// draw_system_time and draw_latest_event each blank their own box before writing, so either can be
// redrawn alone over a panel that is already drawn.
constexpr char VERSION_TEXT[] = "2.90";
constexpr float NO_CLASS_SIZE = 0.01f;
constexpr int16_t CIRCLE_STEP = 10;
constexpr float PROGRAM_LINE_HEIGHT = 0.05f;

float legend_symbol_size(float value)
{
    const MapSettings &s = map_settings;
    // The last class whose threshold is at or below value wins. With thresholds 2, 4 and 6 and a
    // value of 5, the scan skips 6 and returns the size of the class at 4. A value below every
    // threshold, or NaN (every comparison false), gets NO_CLASS_SIZE.
    for (int i = s.legend_count - 1; i >= 0; i--)
        if (s.legend[i].threshold <= value)
            return s.legend[i].size;
    return NO_CLASS_SIZE;
}

static float class_value(const EventRecord &record)
{
    return map_settings.legend_type == LEGEND_BY_MAGNITUDE ? record.magnitude : record.depth;
}

static void draw_event_circle(const EventRecord &record)
{
    // The legend size is a diameter, so it is halved for the radius.
    float radius = legend_symbol_size(class_value(record)) * 0.5f;
    MapPoint point;
    // A point that project_point refuses is not drawn.
    if (project_point(record.latitude, record.longitude, &point))
        draw_circle_symbol(point, radius, CIRCLE_STEP, true);
}

void plot_events(void)
{
    EventRecord newest;
    if (!first_event(&newest))
        return;
    set_pen(map_settings.pens[PEN_OLD_EVENT]);
    // The cursor starts as a copy of the newest record, so the loop begins with the second record;
    // the newest is drawn after it so that it lies on top.
    EventRecord record = newest;
    while (next_event(&record))
        draw_event_circle(record);
    set_pen(map_settings.pens[PEN_LATEST_EVENT]);
    draw_event_circle(newest);
}

// A time to the whole second in the chosen date form.
static void plot_time_centred(MapPoint point, double time)
{
    // The precision cuts the formatted time to 15 or 17 characters. Every date form other than 10
    // shows form 4.
    if (map_settings.date_format == 10)
        plot_text_centred(point, "%.15s", format_time(time, 10));
    else
        plot_text_centred(point, "%.17s", format_time(time, 4));
}

void draw_system_time(void)
{
    const MapGeometry &g = map_geometry;
    MapPoint point = {g.x_max + 1.1f, g.y_max - 0.3f, 1};
    // Filling with colour 0 clears the previous time before the new one is written in the same
    // place.
    vexil_fill_rect(point.x - 0.95f, point.y - 0.055f, point.x + 0.95f, point.y + 0.055f, 0);
    plot_time_centred(point, time_now());
}

void draw_latest_event(void)
{
    const MapGeometry &g = map_geometry;
    MapPoint point = {g.x_max + 1.1f, g.y_max - 0.7f, 1};
    // The box reaches 0.355 below the first line, which covers the three lines spaced 0.15 apart.
    vexil_fill_rect(point.x - 0.95f, point.y - 0.355f, point.x + 0.95f, point.y + 0.055f, 0);
    EventRecord newest;
    if (!first_event(&newest)) {
        plot_text_centred(point, "NO EVENTS");
        return;
    }
    plot_time_centred(point, newest.origin_time);
    point.y -= 0.15f;
    plot_text_centred(point, "%+8.4lf %+9.4lf", newest.latitude, newest.longitude);
    point.y -= 0.15f;
    plot_text_centred(point, "MAG=%.2f DEP=%.2f", static_cast<double>(newest.magnitude),
                      static_cast<double>(newest.depth));
}

// A rule across the panel at y (in the colour last selected), and the text
// centred 0.15 below it, as it stands. Returns the y of the text.
static float draw_ruled_text(float y, const char *text)
{
    const float x = map_geometry.x_max + 0.2f;
    vexil_plot(x, y, VEXIL_MOVE);
    vexil_plot(x + 1.8f, y, VEXIL_DRAW);
    y -= 0.15f;
    plot_text_centred(MapPoint{map_geometry.x_max + 1.1f, y, 1}, "%s", text);
    return y;
}

static void draw_legend(MapPoint point)
{
    const MapSettings &s = map_settings;
    const float x_start = map_geometry.x_max + 0.7f;
    for (int i = 0; i < s.legend_count; i++) {
        set_pen(s.pens[PEN_OLD_EVENT]);
        const float r = s.legend[i].size * 0.5f;
        // The row steps down by at least 0.05 on each side of the circle's centre, so tiny circles
        // still leave room for their text.
        point.y -= std::max(r, 0.05f);
        draw_circle_symbol(point, r, CIRCLE_STEP, false);
        char threshold[32];
        format_trimmed_number(threshold, sizeof threshold, s.legend[i].threshold);
        point.y -= 0.05f;
        plot_text_at(MapPoint{point.x + r, point.y, 1}, " >= %s", threshold);
        point.x = x_start;
        point.y -= std::max(r, 0.05f);
    }
}

void draw_side_panel(void)
{
    MapSettings &s = map_settings;
    const MapGeometry &g = map_geometry;
    const float X = g.x_max, Y = g.y_max;

    MapPoint point = {X + 0.2f, g.y_min + 0.01f, 1};
    const float text_size = s.pens[PEN_TEXT].size;
    // The version line is written with a smaller text pen, and the size is restored straight
    // after.
    s.pens[PEN_TEXT].size = PROGRAM_LINE_HEIGHT;
    plot_text_at(point, "TALMIR %s", VERSION_TEXT);
    s.pens[PEN_TEXT].size = text_size;
    point.y += 0.1f;
    plot_text_at(point, "H=HARDCOPY");
    point.y += 0.15f;
    plot_text_at(point, "P=PURGE DATABASE");
    point.y += 0.15f;
    plot_text_at(point, "ESC=QUIT");

    point = MapPoint{X + 1.0f, Y - 0.125f, 1};
    plot_text_centred(point, "SYSTEM TIME");
    // The clock is drawn here, but the latest-event box under its heading is not.
    draw_system_time();
    point.y -= 0.4f;
    plot_text_centred(point, "LATEST EVENT");

    const float half = s.pens[PEN_STATION].size * 0.5f;
    point.x = X + 0.6f;
    point.y -= half + 0.7f;
    set_pen(s.pens[PEN_STATION]);
    draw_triangle_symbol(point, half, false);
    point.y -= 0.05f;
    plot_text_at(MapPoint{point.x + half, point.y, 1}, " = STATION");

    point.x = X + 0.6f;
    point.y -= half + 0.15f;
    vexil_fill_rect(point.x - 0.05f, point.y - 0.05f, point.x + 0.05f, point.y + 0.05f,
                    s.pens[PEN_LATEST_EVENT].color);
    point.y -= 0.05f;
    plot_text_at(MapPoint{point.x + 0.05f, point.y, 1}, " = LATEST");

    // Each rule is placed 0.15 below the previous text, and the legend starts 0.15 below the
    // heading.
    float y = draw_ruled_text(point.y - 0.2f, s.title);
    y = draw_ruled_text(y - 0.15f, s.legend_heading);
    draw_legend(MapPoint{X + 0.7f, y - 0.15f, 1});
}
