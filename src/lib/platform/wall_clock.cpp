// Wall-clock and monotonic clock readings, with a seam that fixes the wall
// clock for tests.
#include "wall_clock.h"

#include <ctime>

static bool clock_is_fixed = false;
static WallClockReading fixed_reading;

void platform_read_wall_clock(WallClockReading *reading)
{
    if (clock_is_fixed) {
        *reading = fixed_reading;
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    time_t seconds = now.tv_sec;
    tm local{};
    localtime_r(&seconds, &local);
    reading->utc_seconds = static_cast<int64_t>(now.tv_sec);
    reading->milliseconds = static_cast<int32_t>(now.tv_nsec / 1000000);
    reading->gmt_offset_seconds = static_cast<int32_t>(local.tm_gmtoff);
}

void platform_fix_wall_clock(const WallClockReading *fixed)
{
    clock_is_fixed = fixed != nullptr;
    if (fixed)
        fixed_reading = *fixed;
}

int64_t platform_monotonic_ms(void)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
