// The computer's clock as the suite reads it: UTC seconds with milliseconds
// and the local time-zone offset in force, and a monotonic clock for
// intervals. Tests can fix the wall clock so that "now" is reproducible, and
// speed up the monotonic clock so that hours of timers pass in seconds.
#pragma once
#include <cstdint>

struct WallClockReading {
    int64_t utc_seconds;          // seconds since 1970-01-01 00:00 UTC
    int32_t milliseconds;         // 0 to 999
    int32_t gmt_offset_seconds;   // local time minus UTC, daylight saving included
};

// Fills *reading with the current time. Never fails.
void platform_read_wall_clock(WallClockReading *reading);

// Makes every later platform_read_wall_clock return *fixed (nullptr: the real
// clock again). For tests.
void platform_fix_wall_clock(const WallClockReading *fixed);

// Milliseconds of a monotonic clock, for measuring intervals.
int64_t platform_monotonic_ms(void);

// Makes platform_monotonic_ms advance factor times as fast as real time from
// this call on (1: the real pace again), continuing from its last value, so
// it never jumps or runs back. For tests only: no program calls it. Returns
// false, the pace unchanged, when factor is not finite or not positive.
bool platform_scale_monotonic_clock(double factor);
