// The map geometry against closed forms worked out here in double precision:
// projection and inverse, the scale and box cases, the box pre-test, the
// segment walk and the clipping, with the plotting calls recorded.
#include "fake_vexil.h"
#include "map_geometry.h"
#include "map_settings.h"

#include <gtest/gtest.h>

#include <cmath>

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
    draw_geo_segment(0, -7.5, 0, 7.5);   // 15 degrees: one straight line
    ASSERT_EQ(fake_vexil_calls.size(), 2u);
    EXPECT_EQ(fake_vexil_calls[0].what, "move");
    EXPECT_EQ(fake_vexil_calls[1].what, "draw");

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
