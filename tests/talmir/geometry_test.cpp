// The map geometry against closed forms worked out here in double precision:
// projection and inverse, the scale and box cases, the box pre-test, the
// segment walk and the clipping, with the plotting calls recorded.
#include "fake_vexil.h"
#include "map_geometry.h"
#include "map_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

namespace {

const double K = M_PI / 180.0;

// The orthographic projection written from its textbook form.
void reference_projection(double lat0, double lon0, double scale, double lat, double lon,
                          double *x, double *y)
{
    double dl = (lon - lon0) * K;
    *x = cos(lat * K) * sin(dl) / K / scale;
    *y = (cos(lat0 * K) * sin(lat * K) - sin(lat0 * K) * cos(lat * K) * cos(dl)) / K / scale;
}

TEST(Projection, KnownPlacesAndScale)
{
    set_map(0, 0, 20);
    EXPECT_DOUBLE_EQ(map_geometry.deg_per_unit_x, 5.0);
    EXPECT_DOUBLE_EQ(map_geometry.segment_density, 20.0);
    MapPoint p;
    ASSERT_TRUE(project_point(0, 5, &p));
    EXPECT_NEAR(p.x, 0.99873, 1e-5);
    EXPECT_EQ(p.y, 0.0f);
    // 90 degrees of arc away: on the rim, still visible.
    ASSERT_TRUE(project_point(0, 90, &p));
    EXPECT_NEAR(p.x, 180.0 / M_PI / 5.0, 1e-4);
    // The antipode is hidden and projects to (0, 0).
    EXPECT_FALSE(project_point(0, 180, &p));
    EXPECT_EQ(p.visible, 0);
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 0.0f);

    struct { double extent, scale; } scales[] = {{20, 5}, {60, 15}, {61, 22.5}, {170, 22.5}};
    for (auto row : scales) {
        set_map(10, 10, row.extent);
        EXPECT_DOUBLE_EQ(map_geometry.deg_per_unit_x, row.scale) << row.extent;
        EXPECT_DOUBLE_EQ(map_geometry.deg_per_unit_y, row.scale) << row.extent;
    }
}

TEST(Projection, AgreesWithReferenceAndInverse)
{
    struct { double lat0, lon0, extent; } maps[] = {
        {0, 0, 20}, {45, -120, 5}, {-33.9, 18.4, 2}, {80, 170, 30}, {-70, -60, 90}};
    double places[][2] = {{0, 0}, {1, 1}, {-2, 3}, {10, -10}, {20, 15}, {-25, 30}};
    for (auto map : maps) {
        set_map(map.lat0, map.lon0, map.extent);
        for (auto place : places) {
            double lat = map.lat0 + place[0] * map.extent / 30;
            double lon = map.lon0 + place[1] * map.extent / 30;
            if (fabs(lat) > 89)
                continue;
            MapPoint p;
            ASSERT_TRUE(project_point(lat, lon, &p));
            double x, y;
            reference_projection(map.lat0, map.lon0, map_geometry.deg_per_unit_x, lat, lon, &x, &y);
            EXPECT_NEAR(p.x, x, 1e-5 * (1 + fabs(x)));
            EXPECT_NEAR(p.y, y, 1e-5 * (1 + fabs(y)));
            if (p.x == 0 && p.y == 0)
                continue;
            double back_lat = 999, back_lon = 999;
            ASSERT_TRUE(unproject_point(p, &back_lat, &back_lon));
            double tolerance = 1e-5 * map_geometry.deg_per_unit_x;
            EXPECT_NEAR(back_lat, lat, tolerance);
            EXPECT_NEAR(fmod(back_lon - lon + 540.0, 360.0) - 180.0, 0.0, tolerance);
        }
    }
    // Outside the globe's disc the inverse fails and leaves the outputs alone.
    set_map(0, 0, 100);
    double lat = 7, lon = 8;
    EXPECT_FALSE(unproject_point(MapPoint{3.9f, 0.0f, 1}, &lat, &lon));
    EXPECT_EQ(lat, 7);
    EXPECT_EQ(lon, 8);
}

double latitude_at(float x, float y)
{
    double lat = 0, lon = 0;
    EXPECT_TRUE(unproject_point(MapPoint{x, y, 1}, &lat, &lon));
    return lat;
}

double longitude_at(float x, float y)
{
    double lat = 0, lon = 0;
    EXPECT_TRUE(unproject_point(MapPoint{x, y, 1}, &lat, &lon));
    return lon;
}

TEST(Projection, BoundingBoxCases)
{
    // North pole inside the map.
    set_map(80, 10, 20);
    EXPECT_DOUBLE_EQ(map_geometry.lat_min, latitude_at(4, -4));
    EXPECT_DOUBLE_EQ(map_geometry.lat_max, 90);
    EXPECT_DOUBLE_EQ(map_geometry.lon_min, -170);
    EXPECT_DOUBLE_EQ(map_geometry.lon_max, 190);
    // Northern map without the pole.
    set_map(45, 10, 20);
    EXPECT_DOUBLE_EQ(map_geometry.lat_min, latitude_at(4, -4));
    EXPECT_DOUBLE_EQ(map_geometry.lat_max, latitude_at(0, 4));
    EXPECT_DOUBLE_EQ(map_geometry.lon_min, longitude_at(-4, 4));
    EXPECT_DOUBLE_EQ(map_geometry.lon_max, longitude_at(4, 4));
    EXPECT_NEAR(map_geometry.lat_max, 45 + asin(20 * K) / K, 1e-9);
    // Southern map without the pole.
    set_map(-45, 10, 20);
    EXPECT_DOUBLE_EQ(map_geometry.lat_max, latitude_at(4, 4));
    EXPECT_DOUBLE_EQ(map_geometry.lat_min, latitude_at(0, -4));
    EXPECT_DOUBLE_EQ(map_geometry.lon_min, longitude_at(-4, -4));
    EXPECT_DOUBLE_EQ(map_geometry.lon_max, longitude_at(4, -4));
    // South pole inside the map.
    set_map(-80, 10, 20);
    EXPECT_DOUBLE_EQ(map_geometry.lat_max, latitude_at(4, 4));
    EXPECT_DOUBLE_EQ(map_geometry.lat_min, -90);
    EXPECT_DOUBLE_EQ(map_geometry.lon_min, -170);
    EXPECT_DOUBLE_EQ(map_geometry.lon_max, 190);
    // Large maps: the hemisphere.
    set_map(30, -20, 41);
    EXPECT_DOUBLE_EQ(map_geometry.lat_min, -60);
    EXPECT_DOUBLE_EQ(map_geometry.lat_max, 90);
    EXPECT_DOUBLE_EQ(map_geometry.lon_min, -200);
    EXPECT_DOUBLE_EQ(map_geometry.lon_max, 160);
}

TEST(Segments, BoxPreTest)
{
    set_map(45, 10, 20);
    double west = map_geometry.lon_min - 1;
    EXPECT_FALSE(segment_in_map_bounds(45, west, 46, west - 5));
    EXPECT_TRUE(segment_in_map_bounds(45, west, 45, 10));
    EXPECT_FALSE(segment_in_map_bounds(-10, 0, -20, 20));
    // Longitudes are brought next to the centre first: 370 is 10.
    EXPECT_TRUE(segment_in_map_bounds(45, 370, 45, 371));
    draw_geo_segment(45, west, 46, west - 5);
    EXPECT_TRUE(fake_vexil_calls.empty());
}

// The lines recorded: each move starts a line, each draw adds a piece from
// the pen's point to its own.
struct Piece {
    double ax, ay, bx, by;
};
struct DrawnLines {
    std::vector<Piece> pieces;
    size_t moves = 0;
    size_t zero_length = 0;   // draws to the point the pen is at
    bool all_in_window = true;
};

DrawnLines drawn_lines()
{
    DrawnLines lines;
    float x = 0, y = 0;
    for (const auto &call : fake_vexil_calls) {
        if (call.what != "move" && call.what != "draw")
            continue;
        if (std::fabs(call.x) > 4.0f + 1e-5f || std::fabs(call.y) > 4.0f + 1e-5f)
            lines.all_in_window = false;
        if (call.what == "move") {
            lines.moves++;
        } else {
            if (call.x == x && call.y == y)
                lines.zero_length++;
            lines.pieces.push_back(Piece{x, y, call.x, call.y});
        }
        x = call.x;
        y = call.y;
    }
    return lines;
}

TEST(Segments, StraightAndWalked)
{
    set_map(0, 0, 20);
    draw_geo_segment(0, -0.02, 0, 0.02);   // within one step of 0.05 degrees: one straight line
    ASSERT_EQ(fake_vexil_calls.size(), 2u);
    EXPECT_EQ(fake_vexil_calls[0].what, "move");
    EXPECT_EQ(fake_vexil_calls[1].what, "draw");

    // The equator through the map centre is straight on the map: walked, 15
    // and 25 degrees of it are still one chord from end to end.
    for (double half : {7.5, 12.5}) {
        fake_vexil_calls.clear();
        draw_geo_segment(0, -half, 0, half);
        ASSERT_EQ(fake_vexil_calls.size(), 2u) << half;
        MapPoint start, end;
        project_point(0, -half, &start);
        project_point(0, half, &end);
        EXPECT_EQ(fake_vexil_calls.front().what, "move");
        EXPECT_EQ(fake_vexil_calls.front().x, start.x);
        EXPECT_EQ(fake_vexil_calls.back().what, "draw");
        EXPECT_EQ(fake_vexil_calls.back().x, end.x);
    }

    // A walked line that leaves the window never draws outside it.
    fake_vexil_calls.clear();
    draw_geo_segment(-30, -30, 30, 30);
    ASSERT_FALSE(fake_vexil_calls.empty());
    for (const auto &call : fake_vexil_calls) {
        EXPECT_LE(fabs(call.x), 4.0f + 1e-5f);
        EXPECT_LE(fabs(call.y), 4.0f + 1e-5f);
    }
}

// Distance from (x, y) to the polyline through the points given.
double distance_to_polyline(double x, double y, const std::vector<std::pair<double, double>> &line)
{
    double best = INFINITY;
    for (size_t i = 0; i + 1 < line.size(); i++) {
        double ax = line[i].first, ay = line[i].second;
        double dx = line[i + 1].first - ax, dy = line[i + 1].second - ay;
        double length2 = dx * dx + dy * dy;
        double t = length2 > 0 ? ((x - ax) * dx + (y - ay) * dy) / length2 : 0;
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, std::hypot(x - ax - t * dx, y - ay - t * dy));
    }
    return best;
}

// The textbook projection of a segment of the map set up, sampled along it,
// the short way round; places on the far side of the globe are left out.
std::vector<std::pair<double, double>> segment_curve(double lat1, double lon1, double lat2,
                                                     double lon2, int samples)
{
    const double lat0 = map_settings.origin_lat, lon0 = map_settings.origin_lon;
    double delta_lon = lon2 - lon1;
    if (delta_lon > 180)
        delta_lon -= 360;
    if (delta_lon < -180)
        delta_lon += 360;
    std::vector<std::pair<double, double>> curve;
    for (int i = 0; i <= samples; i++) {
        double t = static_cast<double>(i) / samples, x, y;
        double lat = lat1 + t * (lat2 - lat1), lon = lon1 + t * delta_lon;
        double cos_c = cos(lat0 * K) * cos(lat * K) * cos((lon - lon0) * K) +
                       sin(lat0 * K) * sin(lat * K);
        if (cos_c < 0)
            continue;
        reference_projection(lat0, lon0, map_geometry.deg_per_unit_x, lat, lon, &x, &y);
        curve.emplace_back(x, y);
    }
    return curve;
}

// How far the drawn pieces, each sampled along its length, lie off a curve.
double worst_distance(const std::vector<Piece> &pieces,
                      const std::vector<std::pair<double, double>> &curve)
{
    double worst = 0;
    for (const Piece &piece : pieces)
        for (double f : {0.0, 0.25, 0.5, 0.75, 1.0})
            worst = std::fmax(worst, distance_to_polyline(piece.ax + f * (piece.bx - piece.ax),
                                                          piece.ay + f * (piece.by - piece.ay),
                                                          curve));
    return worst;
}

const double DOT = 1.0 / 300.0;   // one dot of a 300-dot-per-unit raster

TEST(Segments, FollowTheGlobeAtEveryZoom)
{
    // Segments inside the window at zooms from 0.01 to 90 degrees, each long
    // enough to be walked, some across the dateline. Every drawn piece,
    // sampled along its length, must lie on the textbook projection of the
    // segment (the short way round) within one dot, the pieces drawn as one
    // line from one end to the other.
    struct Row {
        double lat0, lon0, extent;
        double lat1, lon1, lat2, lon2;
    } rows[] = {
        {45, -120, 5, 42, -124, 42, -116},      // along a parallel: a chord is 0.059 off
        {-30, 140, 1, -30.5, 139.1, -29.5, 140.9},
        {-60, -70, 10, -62, -80, -58, -62},
        {80, 10, 20, 78, -5, 78, 14},            // the pole inside the map
        {60, 30, 40, 55, 22, 61, 29},
        {10, 20, 60, 30, 70, 35, 74},            // near the globe's rim
        {45, -120, 0.01, 45.006, -120.0075, 44.992, -119.991},
        {-33.9, 18.4, 0.5, -34.2, 18.0, -33.6, 19.0},
        {-17, 179.95, 0.5, -17, 179.9, -17, -179.9},     // across the dateline
        {-17, 179.95, 5, -17, 179.9, -17, -179.9},
        {-17, 179.95, 5, -18.5, -176.0, -15.5, 176.5},   // and back westward
        {60, 180, 90, 55, 150, 65, -150},
    };
    for (const Row &row : rows) {
        set_map(row.lat0, row.lon0, row.extent);
        auto curve = segment_curve(row.lat1, row.lon1, row.lat2, row.lon2, 4000);
        draw_geo_segment(row.lat1, row.lon1, row.lat2, row.lon2);
        DrawnLines lines = drawn_lines();
        ASSERT_FALSE(lines.pieces.empty()) << row.extent;
        EXPECT_EQ(lines.moves, 1u) << "extent " << row.extent << " from " << row.lon1;
        EXPECT_EQ(lines.zero_length, 0u) << row.extent;
        EXPECT_LE(worst_distance(lines.pieces, curve), DOT)
            << "extent " << row.extent << " from " << row.lat1 << " " << row.lon1;
        EXPECT_NEAR(lines.pieces.front().ax, curve.front().first, 1e-5);
        EXPECT_NEAR(lines.pieces.front().ay, curve.front().second, 1e-5);
        EXPECT_NEAR(lines.pieces.back().bx, curve.back().first, 1e-5);
        EXPECT_NEAR(lines.pieces.back().by, curve.back().second, 1e-5);
    }
}

// The fewest equal pieces of the segment's curve whose chords all lie within
// tolerance of it.
size_t equal_chords_needed(double lat1, double lon1, double lat2, double lon2, double tolerance)
{
    const int samples_per_piece = 64;
    for (size_t n = 1;; n++) {
        auto curve = segment_curve(lat1, lon1, lat2, lon2, static_cast<int>(n) * samples_per_piece);
        double worst = 0;
        for (size_t piece = 0; piece < n; piece++) {
            const auto &a = curve[piece * samples_per_piece];
            const auto &b = curve[(piece + 1) * samples_per_piece];
            std::vector<std::pair<double, double>> chord = {a, b};
            for (int i = 1; i < samples_per_piece; i++) {
                const auto &p = curve[piece * samples_per_piece + i];
                worst = std::fmax(worst, distance_to_polyline(p.first, p.second, chord));
            }
        }
        if (worst <= tolerance)
            return n;
    }
}

TEST(Segments, WalkedOnlyAsFinelyAsNeeded)
{
    // A walked segment is drawn in no more pieces than equal chords within a
    // twentieth of a dot of its curve would take: one for a line straight on
    // the map (the meridian and the equator through the centre), a few for a
    // parallel, at every zoom.
    struct Row {
        double lat0, lon0, extent;
        double lat1, lon1, lat2, lon2;
    } rows[] = {
        {0, 0, 20, 0, -15, 0, 15},
        {45, -120, 5, 41, -120, 49, -120},
        {45, -120, 0.01, 45.006, -120.0075, 44.992, -119.991},
        {45, -120, 0.5, 45.3, -120.4, 45.3, -119.6},
        {45, -120, 5, 42, -124, 42, -116},
        {45, -120, 20, 42, -135, 42, -105},
        {80, 10, 20, 78, -5, 78, 14},
        {-17, 179.95, 5, -17, 179.9, -17, -179.9},
        {10, 20, 90, -40, -30, 50, 60},
    };
    for (const Row &row : rows) {
        set_map(row.lat0, row.lon0, row.extent);
        const size_t needed = equal_chords_needed(row.lat1, row.lon1, row.lat2, row.lon2, DOT / 20);
        draw_geo_segment(row.lat1, row.lon1, row.lat2, row.lon2);
        DrawnLines lines = drawn_lines();
        EXPECT_GE(lines.pieces.size(), 1u);
        EXPECT_LE(lines.pieces.size(), needed) << "extent " << row.extent << " from " << row.lat1
                                               << " " << row.lon1;
    }
}

TEST(Segments, WalkLeavesTheWindowAndTheGlobeCleanly)
{
    // Walked lines that leave the window or pass over the globe's rim: no
    // piece outside the window, no zero-length stroke where the steps go on
    // outside it, one line per visible run (a move only where the line comes
    // back in, at the edge where it really crosses it), every piece on the
    // textbook curve within one dot.
    struct Row {
        double lat0, lon0, extent;
        double lat1, lon1, lat2, lon2;
        size_t runs;
        const char *what;
    } rows[] = {
        {80, 0, 20, 68, 20, 68, 115, 2, "out of the right edge and back"},
        {0, 0, 20, 27, 15, 14, 30, 0, "past the upper right corner"},
        {45, -120, 5, 42, -130, 42, -110, 1, "in and out through the side edges"},
        {45, -120, 0.5, 45.2, -121, 45.2, -119, 1, "far beyond both sides on a small map"},
        {0, 0, 90, 30, 40, -20, 130, 1, "over the rim"},
        {0, 0, 90, 10, 100, -10, 170, 0, "on the far side"},
        {45, 0, 90, -30, 60, -30, -60, 1, "from behind the rim and back behind it"},
    };
    for (const Row &row : rows) {
        set_map(row.lat0, row.lon0, row.extent);
        auto curve = segment_curve(row.lat1, row.lon1, row.lat2, row.lon2, 20000);
        draw_geo_segment(row.lat1, row.lon1, row.lat2, row.lon2);
        DrawnLines lines = drawn_lines();
        EXPECT_TRUE(lines.all_in_window) << row.what;
        EXPECT_EQ(lines.zero_length, 0u) << row.what;
        EXPECT_EQ(lines.moves, row.runs) << row.what;
        EXPECT_EQ(lines.pieces.empty(), row.runs == 0) << row.what;
        EXPECT_LE(worst_distance(lines.pieces, curve), DOT) << row.what;
    }
    // The line over the rim is drawn up to the rim, less than a dot short.
    set_map(0, 0, 90);
    draw_geo_segment(30, 40, -20, 130);
    DrawnLines lines = drawn_lines();
    ASSERT_FALSE(lines.pieces.empty());
    EXPECT_GE(std::hypot(lines.pieces.back().bx, lines.pieces.back().by),
              DEGREES_PER_RADIAN / 22.5 - DOT);
}

TEST(Segments, TinyMapWalksInBoundedSteps)
{
    // A map 1e-6 degrees across each way (a tenth of a metre) on 42 N: the
    // 8-degree line along the parallel crosses it on the parallel, and is
    // walked in steps of no less than 1e-4 degrees, so the walk ends.
    set_map(42, -120, 1e-6);
    const double scale = map_geometry.deg_per_unit_x;
    draw_geo_segment(42, -124, 42, -116);
    const auto &calls = fake_vexil_calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_LE(calls.size(), 2u * (8 / 1e-4 + 2));
    float west = 0, east = 0;
    for (const auto &call : calls) {
        ASSERT_LE(std::fabs(call.x), 4.0f + 1e-4f);
        double lon = -120 + asin(call.x * scale * K / cos(42 * K)) / K, x, y;
        reference_projection(42, -120, scale, 42, lon, &x, &y);
        EXPECT_NEAR(call.y, y, 1.0 / 300);
        west = std::fmin(west, call.x);
        east = std::fmax(east, call.x);
    }
    EXPECT_FLOAT_EQ(west, -4.0f);
    EXPECT_FLOAT_EQ(east, 4.0f);
}

TEST(Segments, WalkEndsWhateverTheLength)
{
    // Segments that wind round the globe over and over (a tick cross of
    // GRID_TICKS 1e11 or 1e65, a meridian from pole to pole many times) are
    // left out at once; a long segment within twice round is still walked.
    set_map(45, -120, 5);
    const struct {
        double lat1, lon1, lat2, lon2;
    } windings[] = {
        {45 - 8.3e7, -120, 45 + 8.3e7, -120},
        {-1e63, -120, 1e63, -120},
        {-1e63, -125, 1e63, -115},
        {-400, -120, 400, -120},
    };
    for (const auto &row : windings) {
        draw_geo_segment(row.lat1, row.lon1, row.lat2, row.lon2);
        EXPECT_TRUE(fake_vexil_calls.empty()) << row.lat1;
        fake_vexil_calls.clear();
    }
    draw_geo_segment(-350, -120, 350, -120);
    DrawnLines lines = drawn_lines();
    EXPECT_FALSE(lines.pieces.empty());
    EXPECT_TRUE(lines.all_in_window);
}

TEST(Clipping, Cases)
{
    set_map(0, 0, 20);
    struct Row {
        MapPoint a, b;
        bool drawn;
        float ax, ay, bx, by;
    } rows[] = {
        {{0, 0, 1}, {6, 0, 1}, true, 0, 0, 4, 0},
        {{-6, 1, 1}, {-5, 2, 1}, false, 0, 0, 0, 0},
        {{1, 1, 1}, {2, -3, 1}, true, 1, 1, 2, -3},
        {{-8, 0, 1}, {8, 0, 1}, true, -4, 0, 4, 0},
        {{0, -6, 1}, {0, 6, 1}, true, 0, -4, 0, 4},
        {{3, 5, 1}, {5, 3, 1}, true, 4, 4, 4, 4},   // past a corner: a dot
        {{0, 0, 0}, {1, 1, 1}, false, 0, 0, 0, 0},
    };
    for (const Row &row : rows) {
        fake_vexil_calls.clear();
        MapPoint a = row.a, b = row.b;
        clip_and_draw(&a, &b);
        if (!row.drawn) {
            EXPECT_TRUE(fake_vexil_calls.empty());
            EXPECT_EQ(a.x, row.a.x);
            EXPECT_EQ(b.x, row.b.x);
            continue;
        }
        ASSERT_EQ(fake_vexil_calls.size(), 2u);
        EXPECT_FLOAT_EQ(fake_vexil_calls[0].x, row.ax);
        EXPECT_FLOAT_EQ(fake_vexil_calls[0].y, row.ay);
        EXPECT_FLOAT_EQ(fake_vexil_calls[1].x, row.bx);
        EXPECT_FLOAT_EQ(fake_vexil_calls[1].y, row.by);
        EXPECT_FLOAT_EQ(a.x, row.ax);
        EXPECT_FLOAT_EQ(b.y, row.by);
    }
}

}  // namespace
