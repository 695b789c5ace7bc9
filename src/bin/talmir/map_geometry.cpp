// The orthographic projection and its inverse, the map window with its
// scale and latitude/longitude box, the segment walk and the clipping.
// Projection arithmetic is float64; plot coordinates are float32.
#include "map_geometry.h"
#include "map_settings.h"

#include "vexil.h"

#include <cmath>
#include <initializer_list>

MapGeometry map_geometry;

constexpr double VISIBILITY_LIMIT = -1e-14;
constexpr double BOX_LIMIT_DEGREES = 40.0;
constexpr double DENSITY_FACTOR = 0.0025;
// The finest walking step, about 11 m, finer than the 0.01 minute of the
// printouts: on a map a few hundred metres across, a long line is then still
// walked in a bounded number of steps, and each step still advances.
constexpr double MIN_WALK_STEP_DEGREES = 1e-4;
// How far a walked line may lie off the globe's curve: a quarter of a dot of
// a 300-dot-per-unit raster, well inside the dot that the eye and a hardcopy
// resolve.
constexpr double WALK_TOLERANCE_UNITS = 0.25 / 300.0;
// The longest piece of a walk, in degrees along the segment. A segment's
// projected curve bends no faster than once round in some 250 degrees, so on
// pieces this short the curve's three sampled points inside a piece show how
// far the piece's chord lies off it.
constexpr double WALK_PIECE_MAX_DEGREES = 30.0;
// The longest segment walked. No line of the map goes once round the globe
// (grid pieces, tick crosses no longer than the map, lines of the data
// file); a segment more than twice round winds over the globe rather than
// drawing a line, and is left out, so that every walk ends after a bounded
// number of pieces.
constexpr double WALK_LENGTH_MAX_DEGREES = 720.0;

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

// Projects a place as project_point does and returns the cosine of its arc
// from the map centre: the place is on the visible hemisphere when that is at
// least VISIBILITY_LIMIT.
static double project_place(double latitude, double longitude, MapPoint *point)
{
    const MapGeometry &g = map_geometry;
    double phi = latitude * RADIANS_PER_DEGREE;
    double phi0 = map_settings.origin_lat * RADIANS_PER_DEGREE;
    double delta_lambda = longitude * RADIANS_PER_DEGREE - map_settings.origin_lon * RADIANS_PER_DEGREE;
    double cos_c = cos(phi0) * cos(delta_lambda) * cos(phi) + sin(phi0) * sin(phi);
    if (!(cos_c >= VISIBILITY_LIMIT)) {
        point->x = point->y = 0.0f;
        point->visible = 0;
        return cos_c;
    }
    point->visible = 1;
    point->x = static_cast<float>(sin(delta_lambda) * cos(phi) * DEGREES_PER_RADIAN / g.deg_per_unit_x);
    point->y = static_cast<float>((cos(phi0) * sin(phi) - sin(phi0) * cos(phi) * cos(delta_lambda)) *
                                  DEGREES_PER_RADIAN / g.deg_per_unit_y);
    return cos_c;
}

bool project_point(double latitude, double longitude, MapPoint *point)
{
    project_place(latitude, longitude, point);
    return point->visible != 0;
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

// Moves p along the line towards q onto the edge x (y computed on the line).
static void move_onto_vertical_edge(MapPoint *p, const MapPoint *q, float x)
{
    p->y = p->y + (x - p->x) / (q->x - p->x) * (q->y - p->y);
    p->x = x;
}

// Moves p along the line towards q onto the edge y (x computed on the line).
static void move_onto_horizontal_edge(MapPoint *p, const MapPoint *q, float y)
{
    p->x = p->x + (y - p->y) / (q->y - p->y) * (q->x - p->x);
    p->y = y;
}

// Moves p along the line towards q onto the window edges it lies beyond,
// in the order left, right, bottom, top.
static void clip_point(MapPoint *p, const MapPoint *q)
{
    const MapGeometry &g = map_geometry;
    if (p->x < g.x_min && q->x != p->x)
        move_onto_vertical_edge(p, q, g.x_min);
    if (p->x > g.x_max && q->x != p->x)
        move_onto_vertical_edge(p, q, g.x_max);
    if (p->y < g.y_min && q->y != p->y)
        move_onto_horizontal_edge(p, q, g.y_min);
    if (p->y > g.y_max && q->y != p->y)
        move_onto_horizontal_edge(p, q, g.y_max);
}

static bool inside_window(const MapPoint *p)
{
    const MapGeometry &g = map_geometry;
    return p->x >= g.x_min && p->x <= g.x_max && p->y >= g.y_min && p->y <= g.y_max;
}

// Both ends of a-b lie beyond one edge of the map window by more than margin.
static bool clear_of_window(const MapPoint &a, const MapPoint &b, double margin)
{
    const MapGeometry &g = map_geometry;
    const double left = g.x_min - margin, right = g.x_max + margin;
    const double bottom = g.y_min - margin, top = g.y_max + margin;
    return (a.x < left && b.x < left) || (a.x > right && b.x > right) ||
           (a.y < bottom && b.y < bottom) || (a.y > top && b.y > top);
}

void clip_and_draw(MapPoint *a, MapPoint *b)
{
    if (!a->visible || !b->visible)
        return;
    if (!inside_window(a) || !inside_window(b)) {
        if (clear_of_window(*a, *b, 0.0))
            return;
        if (!inside_window(a))
            clip_point(a, b);
        if (!inside_window(b))
            clip_point(b, a);
    }
    vexil_plot(a->x, a->y, VEXIL_MOVE);
    vexil_plot(b->x, b->y, VEXIL_DRAW);
}

// Cuts a-b to the part inside the map window, one edge at a time, each cut
// on the line as clip_point makes it. False, points unchanged or partly
// moved, when no part of the line lies in the window (a line passing a
// corner outside it included).
static bool clip_to_window(MapPoint *a, MapPoint *b)
{
    const MapGeometry &g = map_geometry;
    // Each cut puts one coordinate on an edge, so four cuts of each point
    // settle any line; rounding at a corner may leave a point a hair outside.
    for (int cut = 0; cut < 8; cut++) {
        if (inside_window(a) && inside_window(b))
            return true;
        if (clear_of_window(*a, *b, 0.0))
            return false;
        MapPoint *p = inside_window(a) ? b : a;
        const MapPoint *q = p == a ? b : a;
        if (p->x < g.x_min)
            move_onto_vertical_edge(p, q, g.x_min);
        else if (p->x > g.x_max)
            move_onto_vertical_edge(p, q, g.x_max);
        else if (p->y < g.y_min)
            move_onto_horizontal_edge(p, q, g.y_min);
        else
            move_onto_horizontal_edge(p, q, g.y_max);
    }
    return inside_window(a) && inside_window(b);
}

// A segment being walked: its first end, its extent in latitude and in
// longitude (the short way round), its length in degrees, and its last end as
// the caller gave it.
struct SegmentWalk {
    double lat1, lon1;
    double delta_lat, delta_lon;
    double length;
    double lat2, lon2;
};

// A place along a walked segment: its distance from the first end (degrees
// along the segment), its projection and the cosine of its arc from the map
// centre.
struct WalkPlace {
    double along;
    MapPoint point;
    double centre_cosine;
};

static WalkPlace walk_place(const SegmentWalk &walk, double along)
{
    double latitude = walk.lat2, longitude = walk.lon2;
    if (along == 0.0) {
        latitude = walk.lat1;
        longitude = walk.lon1;
    } else if (along < walk.length) {
        const double fraction = along / walk.length;
        latitude = walk.lat1 + walk.delta_lat * fraction;
        longitude = walk.lon1 + walk.delta_lon * fraction;
    }
    WalkPlace place;
    place.along = along;
    place.centre_cosine = project_place(latitude, longitude, &place.point);
    return place;
}

// Distance in plot units from p to the chord a-b.
static double distance_to_chord(const MapPoint &p, const MapPoint &a, const MapPoint &b)
{
    const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
    const double px = static_cast<double>(p.x) - a.x, py = static_cast<double>(p.y) - a.y;
    const double length2 = dx * dx + dy * dy;
    double t = length2 > 0.0 ? (px * dx + py * dy) / length2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    return std::hypot(px - t * dx, py - t * dy);
}

enum class PieceVerdict { DRAW, LEAVE_OUT, SPLIT };

// Whether the piece of a walk from one place to the next is drawn as one
// chord, left out (hidden, or wholly outside the window) or split in two.
// A piece no longer than the finest walking step is never split: with an
// end on the far side of the globe it is left out, as a straight segment with
// such an end is.
static PieceVerdict judge_piece(const SegmentWalk &walk, const WalkPlace &from, const WalkPlace &to)
{
    const double span = to.along - from.along;
    const bool finest = span <= 1.0 / map_geometry.segment_density;
    if (!from.point.visible || !to.point.visible) {
        // The arc's cosine changes by no more than the distance walked (in
        // radians), so a piece whose two ends lie this deep behind the rim
        // stays hidden all along.
        const bool hidden_all_along =
            !from.point.visible && !to.point.visible &&
            (from.centre_cosine + to.centre_cosine + span * RADIANS_PER_DEGREE) / 2.0 <
                VISIBILITY_LIMIT;
        return hidden_all_along || finest ? PieceVerdict::LEAVE_OUT : PieceVerdict::SPLIT;
    }
    if (finest)
        return PieceVerdict::DRAW;
    double off_chord = 0.0;
    for (double quarter : {0.25, 0.5, 0.75}) {
        const WalkPlace inner = walk_place(walk, from.along + span * quarter);
        if (!inner.point.visible)
            return PieceVerdict::SPLIT;
        off_chord = std::fmax(off_chord, distance_to_chord(inner.point, from.point, to.point));
    }
    if (clear_of_window(from.point, to.point, 2.0 * off_chord + WALK_TOLERANCE_UNITS))
        return PieceVerdict::LEAVE_OUT;
    return off_chord <= WALK_TOLERANCE_UNITS ? PieceVerdict::DRAW : PieceVerdict::SPLIT;
}

// Where the pen of a walk is: a piece that starts there goes on without a
// move.
struct WalkPen {
    bool down;
    MapPoint at;
};

// Draws the part of the chord a-b inside the map window, going on from the
// pen's point without a move where the chord starts there, and leaving out
// what adds nothing.
static void draw_walked_piece(MapPoint a, MapPoint b, WalkPen *pen)
{
    if (!clip_to_window(&a, &b))
        return;
    const bool pen_at_a = pen->down && pen->at.x == a.x && pen->at.y == a.y;
    if (pen_at_a && b.x == a.x && b.y == a.y)
        return;
    if (!pen_at_a)
        vexil_plot(a.x, a.y, VEXIL_MOVE);
    vexil_plot(b.x, b.y, VEXIL_DRAW);
    pen->down = true;
    pen->at = b;
}

// Walks a segment in pieces no finer than the curve needs: each piece is
// halved while its chord lies more than the tolerance off the projected
// curve, and the next piece may be twice as long. The pieces drawn make one
// line, lifted only where it leaves the window or the visible hemisphere.
static void walk_segment(const SegmentWalk &walk)
{
    WalkPen pen = {false, MapPoint{0.0f, 0.0f, 0}};
    WalkPlace from = walk_place(walk, 0.0);
    double piece = std::fmin(walk.length, WALK_PIECE_MAX_DEGREES);
    while (from.along < walk.length) {
        const double along = walk.length - from.along <= piece ? walk.length : from.along + piece;
        const WalkPlace to = walk_place(walk, along);
        const PieceVerdict verdict = judge_piece(walk, from, to);
        if (verdict == PieceVerdict::SPLIT) {
            piece = (to.along - from.along) / 2.0;
            continue;
        }
        if (verdict == PieceVerdict::DRAW)
            draw_walked_piece(from.point, to.point, &pen);
        from = to;
        piece = std::fmin(piece * 2.0, WALK_PIECE_MAX_DEGREES);
    }
}

void draw_geo_segment(double lat1, double lon1, double lat2, double lon2)
{
    const MapGeometry &g = map_geometry;
    if (!segment_in_map_bounds(lat1, lon1, lat2, lon2))
        return;
    double delta_lon = lon2 - lon1;
    // Across the dateline the short way: 179.9 E to 179.9 W is 0.2 degrees.
    if (std::fabs(delta_lon) > 180.0)
        delta_lon = std::remainder(delta_lon, 360.0);
    double delta_lat = lat2 - lat1;
    double length = sqrt(delta_lon * delta_lon + delta_lat * delta_lat);
    if (!std::isfinite(length) || length > WALK_LENGTH_MAX_DEGREES)
        return;
    // A segment within one walking step is drawn straight; a longer one is
    // walked, as a straight chord would cut across the globe's curve.
    if (length <= 1.0 / g.segment_density) {
        MapPoint a, b;
        project_point(lat1, lon1, &a);
        project_point(lat2, lon2, &b);
        clip_and_draw(&a, &b);
        return;
    }
    walk_segment(SegmentWalk{lat1, lon1, delta_lat, delta_lon, length, lat2, lon2});
}
