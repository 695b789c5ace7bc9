// The base map as a whole: plot set-up, the grid of parallels and meridians
// (or tick crosses) swept over the globe, the corner labels in degrees,
// minutes and seconds, and the map border. The layer files are drawn by
// layer_files.cpp, the side panel by event_symbols.cpp.
#include "event_symbols.h"
#include "map_layers.h"

#include "vexil.h"

#include <cmath>
#include <cstdio>

// The world window: the map window with a margin, and the side panel.
constexpr float WORLD_X_MIN = -4.15f, WORLD_Y_MIN = -4.15f;
constexpr float WORLD_X_MAX = 6.1f, WORLD_Y_MAX = 4.15f;
constexpr float LABEL_HEIGHT = 0.1f;

bool build_base_map(int16_t plot_mode)
{
    MapGeometry &g = map_geometry;
    if (!g.plot_open) {
        setup_map_geometry();
        if (vexil_begin(plot_mode) == 0)
            return false;
        vexil_window(WORLD_X_MIN, WORLD_Y_MIN, WORLD_X_MAX, WORLD_Y_MAX);
        g.plot_open = 1;
    } else {
        vexil_fill_rect(g.x_min, g.y_min, g.x_max, g.y_max, 0);
    }
    draw_grid();
    if (!plot_line_data() || !plot_stations() || !plot_annotations()) {
        end_map_plot();
        return false;
    }
    draw_map_border();
    draw_side_panel();
    return true;
}

// One node of a grid sweep: tick cross, or the piece along the meridian
// away from the equator and the piece along the parallel away from the
// prime meridian, each ending at the sweep's limit.
static void draw_grid_node(double lat, double lon, double step, int lat_direction,
                           int lon_direction)
{
    if (map_settings.grid_type == GRID_TICKS_ONLY) {
        double t = step * TICK_ARM_FRACTION;
        draw_geo_segment(lat - t, lon, lat + t, lon);
        draw_geo_segment(lat, lon - t, lat, lon + t);
        return;
    }
    double h = step;
    if (lat_direction > 0 && lat + step > 90.0)
        h = 90.0 - lat;
    if (lat_direction < 0 && lat - step < -90.0)
        h = lat + 90.0;
    draw_geo_segment(lat, lon, lat + lat_direction * h, lon);
    h = step;
    if (lon_direction > 0 && lon + step > 180.0)
        h = 180.0 - lon;
    if (lon_direction < 0 && lon - step < -180.0)
        h = lon + 180.0;
    draw_geo_segment(lat, lon, lat, lon + lon_direction * h);
}

void draw_grid(void)
{
    if (map_settings.grid_type != GRID_NONE && map_settings.grid_ticks > 0.0) {
        set_pen(map_settings.pens[PEN_GRID]);
        const double step = map_settings.grid_ticks / 60.0;
        // East-north, west-north, east-south, west-south.
        const int sweeps[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto &sweep : sweeps) {
            const int lat_direction = sweep[0], lon_direction = sweep[1];
            for (double lon = 0.0; lon * lon_direction <= 180.0; lon += lon_direction * step)
                for (double lat = 0.0; lat * lat_direction <= 90.0; lat += lat_direction * step)
                    draw_grid_node(lat, lon, step, lat_direction, lon_direction);
        }
    }
    draw_corner_labels();
}

int16_t format_dms(char *text, double degrees, bool latitude)
{
    if (latitude) {
        if (degrees > 90.0)
            degrees = 180.0 - degrees;
        else if (degrees < -90.0)
            degrees = -180.0 - degrees;
    } else {
        if (degrees < -180.0)
            degrees += 360.0;
        if (degrees > 180.0)
            degrees -= 360.0;
    }
    bool negative = degrees < 0.0;
    double v = std::fabs(degrees);
    if (!(v < 1000.0))
        v = 0.0;   // never reached with the map's places; keeps the text short
    int whole = static_cast<int>(v);
    double minutes_left = (v - whole) * 60.0;
    int minutes = static_cast<int>(minutes_left);
    int seconds = static_cast<int>((minutes_left - minutes) * 60.0 + 0.5);
    int length;
    if (latitude)
        length = snprintf(text, DMS_TEXT_SIZE, "%c%02d:%02d'%02d\"", negative ? 'S' : 'N', whole,
                          minutes, seconds);
    else
        length = snprintf(text, DMS_TEXT_SIZE, "%c%03d:%02d'%02d\"", negative ? 'W' : 'E', whole,
                          minutes, seconds);
    return static_cast<int16_t>(length);
}

// The place under a window corner; off the globe, the centre 90 degrees
// towards the corner.
static void corner_place(float x, float y, double *lat, double *lon)
{
    if (unproject_point(MapPoint{x, y, 1}, lat, lon))
        return;
    *lat = map_settings.origin_lat + (y > 0 ? 90.0 : -90.0);
    *lon = map_settings.origin_lon + (x > 0 ? 90.0 : -90.0);
}

void draw_corner_labels(void)
{
    const MapGeometry &g = map_geometry;
    set_pen(map_settings.pens[PEN_LABELS]);
    const float h = LABEL_HEIGHT;
    // Lower left, upper left, upper right, lower right.
    const float corners[4][2] = {{g.x_min, g.y_min}, {g.x_min, g.y_max}, {g.x_max, g.y_max},
                                 {g.x_max, g.y_min}};
    for (int corner = 0; corner < 4; corner++) {
        double lat = 0.0, lon = 0.0;
        corner_place(corners[corner][0], corners[corner][1], &lat, &lon);
        char lat_text[DMS_TEXT_SIZE], lon_text[DMS_TEXT_SIZE];
        const int nl = format_dms(lat_text, lat, true);
        const int nL = format_dms(lon_text, lon, false);
        switch (corner) {
        case 0:
            vexil_text(g.x_min, g.y_min - 0.14f, h, lat_text, 0.0f, nl);
            vexil_text(g.x_min - 0.04f, g.y_min, h, lon_text, 90.0f, nL);
            break;
        case 1:
            vexil_text(g.x_min, g.y_max + 0.04f, h, lat_text, 0.0f, nl);
            vexil_text(g.x_min - 0.04f, g.y_max - nL * 0.1f, h, lon_text, 90.0f, nL);
            break;
        case 2:
            vexil_text(g.x_max - nl * 0.1f, g.y_max + 0.04f, h, lat_text, 0.0f, nl);
            vexil_text(g.x_max + 0.04f, g.y_max, h, lon_text, 270.0f, nL);
            break;
        default:
            vexil_text(g.x_max - nl * 0.1f, g.y_min - 0.14f, h, lat_text, 0.0f, nl);
            vexil_text(g.x_max + 0.04f, g.y_min + nL * 0.1f, h, lon_text, 270.0f, nL);
            break;
        }
    }
    char interval[64];
    int length;
    if (map_settings.grid_ticks < 60.0)
        length = snprintf(interval, sizeof interval, "GRID INTERVAL=%.2lf MINUTES",
                          map_settings.grid_ticks);
    else
        length = snprintf(interval, sizeof interval, "GRID INTERVAL=%.2lf DEGREES",
                          map_settings.grid_ticks / 60.0);
    if (length > 0 && static_cast<size_t>(length) < sizeof interval)
        vexil_text(0.0f, g.y_min - 0.09f, h, interval, 0.0f, -length);
}

void draw_map_border(void)
{
    const MapGeometry &g = map_geometry;
    set_pen(map_settings.pens[PEN_BORDER]);
    vexil_plot(g.x_min, g.y_min, VEXIL_MOVE);
    vexil_plot(g.x_min, g.y_max, VEXIL_DRAW);
    vexil_plot(g.x_max, g.y_max, VEXIL_DRAW);
    vexil_plot(g.x_max, g.y_min, VEXIL_DRAW);
    vexil_plot(g.x_min, g.y_min, VEXIL_DRAW);
}
