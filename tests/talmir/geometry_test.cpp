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

TEST(Segments, StraightAndWalked)
{
    set_map(0, 0, 20);
    draw_geo_segment(0, -0.02, 0, 0.02);   // within one step of 0.05 degrees: one straight line
    ASSERT_EQ(fake_vexil_calls.size(), 2u);
    EXPECT_EQ(fake_vexil_calls[0].what, "move");
    EXPECT_EQ(fake_vexil_calls[1].what, "draw");

    fake_vexil_calls.clear();
    draw_geo_segment(0, -7.5, 0, 7.5);   // 15 degrees: walked all the same
    EXPECT_GE(fake_vexil_calls.size() / 2, 300u);
    EXPECT_LE(fake_vexil_calls.size() / 2, 301u);

    fake_vexil_calls.clear();
    draw_geo_segment(0, -12.5, 0, 12.5);   // 25 degrees: steps of 0.05 degrees
    size_t pieces = fake_vexil_calls.size() / 2;
    EXPECT_GE(pieces, 500u);
    EXPECT_LE(pieces, 501u);
    MapPoint start, end;
    project_point(0, -12.5, &start);
    project_point(0, 12.5, &end);
    EXPECT_FLOAT_EQ(fake_vexil_calls.front().x, start.x);
    EXPECT_FLOAT_EQ(fake_vexil_calls.back().x, end.x);
    EXPECT_NEAR(fake_vexil_calls[1].x - fake_vexil_calls[0].x, cos(12.5 * K) * 0.05 / 5, 2e-6);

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

TEST(Segments, FollowTheGlobeAtEveryZoom)
{
    // Segments inside the window at zooms from 1 to 60 degrees, each long
    // enough that a single chord would leave its projected curve by several
    // dots of a 300-dot-per-unit raster. Every drawn piece, sampled along its
    // length, must lie on the textbook projection of the segment within one
    // such dot, the pieces joined end to end from one end to the other.
    const double dot = 1.0 / 300.0;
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
    };
    for (const Row &row : rows) {
        set_map(row.lat0, row.lon0, row.extent);
        const double scale = map_geometry.deg_per_unit_x;
        std::vector<std::pair<double, double>> curve;
        const int samples = 4000;
        for (int i = 0; i <= samples; i++) {
            double t = static_cast<double>(i) / samples, x, y;
            reference_projection(row.lat0, row.lon0, scale, row.lat1 + t * (row.lat2 - row.lat1),
                                 row.lon1 + t * (row.lon2 - row.lon1), &x, &y);
            curve.emplace_back(x, y);
        }
        draw_geo_segment(row.lat1, row.lon1, row.lat2, row.lon2);
        const auto &calls = fake_vexil_calls;
        ASSERT_GE(calls.size(), 2u) << row.extent;
        ASSERT_EQ(calls.size() % 2, 0u);
        double worst = 0;
        for (size_t i = 0; i < calls.size(); i += 2) {
            ASSERT_EQ(calls[i].what, "move");
            ASSERT_EQ(calls[i + 1].what, "draw");
            if (i > 0) {
                EXPECT_EQ(calls[i].x, calls[i - 1].x);
                EXPECT_EQ(calls[i].y, calls[i - 1].y);
            }
            for (double f : {0.0, 0.25, 0.5, 0.75, 1.0}) {
                double x = calls[i].x + f * (calls[i + 1].x - calls[i].x);
                double y = calls[i].y + f * (calls[i + 1].y - calls[i].y);
                worst = std::fmax(worst, distance_to_polyline(x, y, curve));
            }
        }
        EXPECT_LE(worst, dot) << "extent " << row.extent << " from " << row.lat1 << " "
                              << row.lon1;
        EXPECT_NEAR(calls.front().x, curve.front().first, 1e-5);
        EXPECT_NEAR(calls.front().y, curve.front().second, 1e-5);
        EXPECT_NEAR(calls.back().x, curve.back().first, 1e-5);
        EXPECT_NEAR(calls.back().y, curve.back().second, 1e-5);
    }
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
