// Row types of the generated calendar oracle (calendar_oracle.inc).
#pragma once
#include <cstdint>

struct EpochOracleRow {
    double t;
    int year, month, day, hour, minute;
    double second;
    const char *layout4;
    const char *layout6;
    const char *layout9;
    const char *layout12;
};

struct DayNumberOracleRow {
    int year, month, day;
    int32_t gregorian_day_number;
    int32_t julian_day_number;
};
