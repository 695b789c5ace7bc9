// The orthographic projection and its inverse, the map window with its
// scale and latitude/longitude box, the segment walk and the clipping.
// Projection arithmetic is float64; plot coordinates are float32.
#include "map_geometry.h"
#include "map_settings.h"

#include "vexil.h"

#include <cmath>

MapGeometry map_geometry;

constexpr double VISIBILITY_LIMIT = -1e-14;
constexpr double BOX_LIMIT_DEGREES = 40.0;
constexpr double DENSITY_FACTOR = 0.0025;
// The finest walking step, about 11 m, finer than the 0.01 minute of the
// printouts: on a map a few hundred metres across, a long line is then still
// walked in a bounded number of steps, and each step still advances.
constexpr double MIN_WALK_STEP_DEGREES = 1e-4;

static double place_latitude(float x, float y)
{
    double latitude = 0.0, longitude = 0.0;
    unproject_point(MapPoint{x, y, 1}, &latitude, &longitude);
    return latitude;
}

static double place_longitude(float x, float y)
{
    double latitude = 0.0, longitude = 0.0;
    unproject_point(MapPoint{x, y, 1}, &latitude, &longitude);
    return longitude;
}

void setup_map_geometry(void)
{
    MapGeometry &g = map_geometry;
    const double extent = map_settings.extent;
    const double lat0 = map_settings.origin_lat;
    const double lon0 = map_settings.origin_lon;
    g.x_min = g.y_min = -4.0f;
    g.x_max = g.y_max = 4.0f;
    if (extent <= SCALE_LIMIT_DEGREES)
        g.deg_per_unit_x = extent * 2.0 / (g.x_max - g.x_min);
    else
        g.deg_per_unit_x = 180.0 / (g.x_max - g.x_min);
    g.deg_per_unit_y = g.deg_per_unit_x;
    g.segment_density = 1.0 / std::fmax(extent * DENSITY_FACTOR, MIN_WALK_STEP_DEGREES);

    bool small = extent <= BOX_LIMIT_DEGREES;
    if (small && lat0 + extent >= 90.0 && lat0 - extent > 0.0) {
        g.lat_min = place_latitude(g.x_max, g.y_min);
        g.lat_max = std::fmin(lat0 + 90.0, 90.0);
        g.lon_min = lon0 - 180.0;
        g.lon_max = lon0 + 180.0;
    } else if (small && lat0 + extent < 90.0 && lat0 >= 0.0) {
        g.lat_min = place_latitude(g.x_max, g.y_min);
        g.lat_max = place_latitude(0.0f, g.y_max);
        g.lon_min = place_longitude(g.x_min, g.y_max);
        g.lon_max = place_longitude(g.x_max, g.y_max);
    } else if (small && lat0 < 0.0 && lat0 - extent > -90.0) {
        g.lat_max = place_latitude(g.x_max, g.y_max);
        g.lat_min = place_latitude(0.0f, g.y_min);
        g.lon_min = place_longitude(g.x_min, g.y_min);
        g.lon_max = place_longitude(g.x_max, g.y_min);
    } else if (small && lat0 + extent < 0.0 && lat0 - extent <= -90.0) {
        g.lat_max = place_latitude(g.x_max, g.y_max);
        g.lat_min = std::fmax(lat0 - 90.0, -90.0);
        g.lon_min = lon0 - 180.0;
        g.lon_max = lon0 + 180.0;
    } else {
        g.lat_min = std::fmax(lat0 - 90.0, -90.0);
        g.lat_max = std::fmin(lat0 + 90.0, 90.0);
        g.lon_min = lon0 - 180.0;
        g.lon_max = lon0 + 180.0;
    }
}

bool project_point(double latitude, double longitude, MapPoint *point)
{
    const MapGeometry &g = map_geometry;
    double phi = latitude * RADIANS_PER_DEGREE;
    double phi0 = map_settings.origin_lat * RADIANS_PER_DEGREE;
    double delta_lambda = longitude * RADIANS_PER_DEGREE - map_settings.origin_lon * RADIANS_PER_DEGREE;
    double cos_c = cos(phi0) * cos(delta_lambda) * cos(phi) + sin(phi0) * sin(phi);
    if (!(cos_c >= VISIBILITY_LIMIT)) {
        point->x = point->y = 0.0f;
        point->visible = 0;
        return false;
    }
    point->visible = 1;
    point->x = static_cast<float>(sin(delta_lambda) * cos(phi) * DEGREES_PER_RADIAN / g.deg_per_unit_x);
    point->y = static_cast<float>((cos(phi0) * sin(phi) - sin(phi0) * cos(phi) * cos(delta_lambda)) *
                                  DEGREES_PER_RADIAN / g.deg_per_unit_y);
    return true;
}

bool unproject_point(MapPoint point, double *latitude, double *longitude)
{
    const MapGeometry &g = map_geometry;
    double x = point.x * RADIANS_PER_DEGREE * g.deg_per_unit_x;
    double y = point.y * RADIANS_PER_DEGREE * g.deg_per_unit_y;
    double rho = pow(x * x + y * y, 0.5);
    if (rho > 1.0 || rho < -1.0)
        return false;
    double phi0 = map_settings.origin_lat * RADIANS_PER_DEGREE;
    double lambda0 = map_settings.origin_lon * RADIANS_PER_DEGREE;
    if (rho == 0.0) {   // the window centre is the map centre
        *latitude = map_settings.origin_lat;
        *longitude = map_settings.origin_lon;
        return true;
    }
    double c = asin(rho);
    double t = cos(c) * sin(phi0) + y * sin(c) * cos(phi0) / rho;
    if (!(t >= -1.0 && t <= 1.0))
        return false;
    *latitude = asin(t) * DEGREES_PER_RADIAN;
    *longitude = (lambda0 + atan2(x * sin(c), rho * cos(phi0) * cos(c) - y * sin(phi0) * sin(c))) *
                 DEGREES_PER_RADIAN;
    return true;
}

// Brings a longitude next to the map centre.
static double near_centre(double longitude)
{
    double lon0 = map_settings.origin_lon;
    if (longitude > lon0 + 180.0)
        longitude -= 360.0;
    if (longitude < lon0 - 180.0)
        longitude += 360.0;
    return longitude;
}

static bool in_box(double latitude, double longitude)
{
    const MapGeometry &g = map_geometry;
    return g.lat_min <= latitude && latitude <= g.lat_max && g.lon_min <= longitude &&
           longitude <= g.lon_max;
}

bool segment_in_map_bounds(double lat1, double lon1, double lat2, double lon2)
{
    const MapGeometry &g = map_geometry;
    lon1 = near_centre(lon1);
    lon2 = near_centre(lon2);
    if (in_box(lat1, lon1) || in_box(lat2, lon2))
        return true;
    if ((lon1 < g.lon_min && lon2 < g.lon_min) || (lon1 > g.lon_max && lon2 > g.lon_max) ||
        (lat1 < g.lat_min && lat2 < g.lat_min) || (lat1 > g.lat_max && lat2 > g.lat_max))
        return false;
    return true;
}

// Moves the coordinate by step; true (and the coordinate set to target)
// when it has passed target in the direction of travel.
static bool advance(double *coordinate, double step, double delta, double target)
{
    *coordinate += step;
    if ((delta > 0.0 && *coordinate > target) || (delta < 0.0 && *coordinate < target)) {
        *coordinate = target;
        return true;
    }
    return false;
}

void draw_geo_segment(double lat1, double lon1, double lat2, double lon2)
{
    const MapGeometry &g = map_geometry;
    if (!segment_in_map_bounds(lat1, lon1, lat2, lon2))
        return;
    double delta_lon = lon2 - lon1;
    double delta_lat = lat2 - lat1;
    double length = sqrt(delta_lon * delta_lon + delta_lat * delta_lat);
    if (!std::isfinite(length))
        return;
    // Only a segment within one walking step is drawn straight: a longer
    // straight chord would cut across the globe's curve at every zoom.
    const double walking_step = 1.0 / g.segment_density;
    if (length <= walking_step) {
        MapPoint a, b;
        project_point(lat1, lon1, &a);
        project_point(lat2, lon2, &b);
        clip_and_draw(&a, &b);
        return;
    }
    double step_lon = delta_lon / (g.segment_density * length);
    double step_lat = delta_lat / (g.segment_density * length);
    double latitude = lat1, longitude = lon1;
    MapPoint previous = {0.0f, 0.0f, 0};
    MapPoint next;
    bool at_end = false;
    for (;;) {
        project_point(latitude, longitude, &next);
        clip_and_draw(&previous, &next);
        if (at_end)
            break;
        previous = next;
        if (advance(&longitude, step_lon, delta_lon, lon2))
            at_end = true;
        if (advance(&latitude, step_lat, delta_lat, lat2))
            at_end = true;
    }
}

// Moves p along the line towards q onto the window edges it lies beyond,
// in the order left, right, bottom, top.
static void clip_point(MapPoint *p, const MapPoint *q)
{
    const MapGeometry &g = map_geometry;
    if (p->x < g.x_min && q->x != p->x) {
        p->y = p->y + (g.x_min - p->x) / (q->x - p->x) * (q->y - p->y);
        p->x = g.x_min;
    }
    if (p->x > g.x_max && q->x != p->x) {
        p->y = p->y + (g.x_max - p->x) / (q->x - p->x) * (q->y - p->y);
        p->x = g.x_max;
    }
    if (p->y < g.y_min && q->y != p->y) {
        p->x = p->x + (g.y_min - p->y) / (q->y - p->y) * (q->x - p->x);
        p->y = g.y_min;
    }
    if (p->y > g.y_max && q->y != p->y) {
        p->x = p->x + (g.y_max - p->y) / (q->y - p->y) * (q->x - p->x);
        p->y = g.y_max;
    }
}

static bool inside_window(const MapPoint *p)
{
    const MapGeometry &g = map_geometry;
    return p->x >= g.x_min && p->x <= g.x_max && p->y >= g.y_min && p->y <= g.y_max;
}

void clip_and_draw(MapPoint *a, MapPoint *b)
{
    const MapGeometry &g = map_geometry;
    if (!a->visible || !b->visible)
        return;
    if (!inside_window(a) || !inside_window(b)) {
        if ((a->x < g.x_min && b->x < g.x_min) || (a->x > g.x_max && b->x > g.x_max) ||
            (a->y < g.y_min && b->y < g.y_min) || (a->y > g.y_max && b->y > g.y_max))
            return;
        if (!inside_window(a))
            clip_point(a, b);
        if (!inside_window(b))
            clip_point(b, a);
    }
    vexil_plot(a->x, a->y, VEXIL_MOVE);
    vexil_plot(b->x, b->y, VEXIL_DRAW);
}
