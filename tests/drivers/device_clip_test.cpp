// The clipping of device segments to the 16-bit range, case by case: ends
// inside stay exactly as they were, ends outside move along the line onto
// the edge, segments that miss the range are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "device_clip.h"

namespace {

const DeviceBox RANGE = {-32768.0, -8767.0, 32767.0, 56768.0};

struct ClipCase {
    const char *what;
    double x0, y0, x1, y1;
    bool kept;
    double clipped_x0, clipped_y0, clipped_x1, clipped_y1;   // when kept
};

const ClipCase CASES[] = {
    {"inside", 0.5, 1.25, -3.75, 2.0, true, 0.5, 1.25, -3.75, 2.0},
    {"leaves right", 0.0, 0.0, 65534.0, 2.0, true, 0.0, 0.0, 32767.0, 1.0},
    {"enters from below", 100.0, -17534.0, 100.0, 0.0, true, 100.0, -8767.0, 100.0, 0.0},
    {"crosses from far to far", -65535.5, 0.0, 65534.5, 128.0, true, -32768.0, 32.0, 32767.0,
     96.0},
    {"beside the range, parallel", 40000.0, 0.0, 40000.0, 100.0, false, 0, 0, 0, 0},
    {"along the edge", 32767.0, 0.0, 32767.0, 100.0, true, 32767.0, 0.0, 32767.0, 100.0},
    {"past the corner", 30000.0, 70000.0, 40000.0, 50000.0, false, 0, 0, 0, 0},
    {"a point inside", 7.0, 7.0, 7.0, 7.0, true, 7.0, 7.0, 7.0, 7.0},
    {"a point outside", 7.0, 60000.0, 7.0, 60000.0, false, 0, 0, 0, 0},
};

} // namespace

TEST(DeviceClip, SegmentsKeepTheirLine)
{
    for (const ClipCase &c : CASES) {
        double x0 = c.x0, y0 = c.y0, x1 = c.x1, y1 = c.y1;
        bool kept = clip_device_segment(&x0, &y0, &x1, &y1, RANGE);
        ASSERT_EQ(kept, c.kept) << c.what;
        if (!kept)
            continue;
        // Exact where an end stays inside; on the line to rounding elsewhere.
        EXPECT_DOUBLE_EQ(x0, c.clipped_x0) << c.what;
        EXPECT_DOUBLE_EQ(y0, c.clipped_y0) << c.what;
        EXPECT_DOUBLE_EQ(x1, c.clipped_x1) << c.what;
        EXPECT_DOUBLE_EQ(y1, c.clipped_y1) << c.what;
    }
}

TEST(DeviceClip, PointsWithoutAPlaceGoToTheEdge)
{
    EXPECT_EQ(device_finite_value(NAN, -32768.0, 32767.0), -32768.0);
    EXPECT_EQ(device_finite_value(-INFINITY, -32768.0, 32767.0), -32768.0);
    EXPECT_EQ(device_finite_value(INFINITY, -32768.0, 32767.0), 32767.0);
    EXPECT_EQ(device_finite_value(1e300, -32768.0, 32767.0), 1e300);
    // A value fits when its truncation does: -32768.9 and 32767.9 do.
    EXPECT_TRUE(device_value_fits(-32768.9, -32768.0, 32767.0));
    EXPECT_TRUE(device_value_fits(32767.9, -32768.0, 32767.0));
    EXPECT_FALSE(device_value_fits(32768.0, -32768.0, 32767.0));
    EXPECT_FALSE(device_value_fits(NAN, -32768.0, 32767.0));
}
