// The monotonic clock's speed-up for tests: bad factors refused, a sped-up
// clock runs that many times as fast, and changing the pace never makes it
// jump back.
#include "wall_clock.h"

#include <cmath>
#include <ctime>
#include <gtest/gtest.h>

static void sleep_ms(long milliseconds)
{
    timespec pause = {0, milliseconds * 1000000};
    nanosleep(&pause, nullptr);
}

TEST(PlatformMonotonicClock, RefusesFactorsThatAreNotPositiveNumbers)
{
    const double refused[] = {0.0, -1.0, NAN, INFINITY};
    for (double factor : refused)
        EXPECT_FALSE(platform_scale_monotonic_clock(factor)) << factor;
    EXPECT_TRUE(platform_scale_monotonic_clock(1.0));
}

TEST(PlatformMonotonicClock, ScaledClockRunsFasterAndNeverBack)
{
    ASSERT_TRUE(platform_scale_monotonic_clock(1000.0));
    const int64_t start = platform_monotonic_ms();
    sleep_ms(20);
    const int64_t fast = platform_monotonic_ms();
    // At least 20 real ms passed; a millisecond of rounding at either end.
    EXPECT_GE(fast - start, 19000);

    ASSERT_TRUE(platform_scale_monotonic_clock(1.0));
    const int64_t back_to_real = platform_monotonic_ms();
    EXPECT_GE(back_to_real, fast);
    sleep_ms(20);
    const int64_t later = platform_monotonic_ms();
    EXPECT_GE(later - back_to_real, 19);
    // Real pace again: far less than the sped-up 20 000.
    EXPECT_LT(later - back_to_real, 10000);
}
