// Wall-clock and monotonic clock readings, with seams for tests: one fixes
// the wall clock, one speeds up the monotonic clock.
#include "wall_clock.h"

#include <cmath>
#include <ctime>

static bool clock_is_fixed = false;
static WallClockReading fixed_reading;

// The monotonic clock reads monotonic_base_ms plus the real time since
// real_base_ms times monotonic_scale; until a test scales it, that is the
// real clock.
static double monotonic_scale = 1.0;
static int64_t real_base_ms = 0;
static int64_t monotonic_base_ms = 0;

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

static int64_t real_monotonic_ms(void)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

int64_t platform_monotonic_ms(void)
{
    const double elapsed = static_cast<double>(real_monotonic_ms() - real_base_ms);
    return monotonic_base_ms + static_cast<int64_t>(elapsed * monotonic_scale);
}

bool platform_scale_monotonic_clock(double factor)
{
    if (!std::isfinite(factor) || factor <= 0.0)
        return false;
    const int64_t now = platform_monotonic_ms();
    real_base_ms = real_monotonic_ms();
    monotonic_base_ms = now;
    monotonic_scale = factor;
    return true;
}
