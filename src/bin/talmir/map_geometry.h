// The orthographic map: projection of the globe seen from above the map
// centre onto the 8 by 8 unit map window, its inverse, the latitude and
// longitude box around the window, geographic segments walked in small
// pieces, and the clipping of projected lines to the window.
#pragma once
#include <cstdint>

constexpr double RADIANS_PER_DEGREE = 0.0174532925199433;
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
// Up to this extent the map window spans the extent; above it every extent
// draws the whole visible hemisphere at one scale.
constexpr double SCALE_LIMIT_DEGREES = 60.0;

struct MapGeometry {
    uint8_t plot_open;              // a map plot is begun
    float x_min, y_min, x_max, y_max;
    double deg_per_unit_x, deg_per_unit_y;
    double segment_density;         // 1 / (extent x 0.0025, at least 1e-4): inverse finest walking step
    double lat_min, lon_min, lat_max, lon_max;
};

struct MapPoint {
    float x;
    float y;
    uint8_t visible;   // on the visible hemisphere; (0, 0) when not
};

extern MapGeometry map_geometry;

// Sets every field of map_geometry but plot_open from map_settings (origin
// and a positive extent).
void setup_map_geometry(void);

// Projects a place (degrees). Returns true with a visible point when it lies
// on the visible hemisphere, else false with the invisible point (0, 0).
bool project_point(double latitude, double longitude, MapPoint *point);

// The place under a window point. Returns false, outputs untouched, when
// the point lies outside the globe's disc.
bool unproject_point(MapPoint point, double *latitude, double *longitude);

// Returns false when the segment surely misses the map's latitude/longitude
// box.
bool segment_in_map_bounds(double lat1, double lon1, double lat2, double lon2);

// Draws a straight line of latitude and longitude with the current pen,
// clipped to the map window; longitudes more than 180 degrees apart are
// joined the short way, across the dateline. A segment no longer than
// 1 / segment_density degrees is one chord; a longer one is walked in pieces
// fine enough to keep within a quarter of a 300-dpi dot of the globe's curve,
// drawn as one line. A segment longer than twice round the globe (720
// degrees) is left out.
void draw_geo_segment(double lat1, double lon1, double lat2, double lon2);

// Draws the part of a-b inside the map window (move to a, draw to b). Both
// points are moved in place onto the window edges; nothing is drawn when
// either is invisible or both lie beyond the same edge.
void clip_and_draw(MapPoint *a, MapPoint *b);
