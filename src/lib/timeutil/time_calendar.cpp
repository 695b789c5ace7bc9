// Leap years, days of the year, Julian day numbers and the conversions between
// calendar fields and EpochTime; the local wall clock. All divisions of the
// day arithmetic round toward minus infinity so that years BC come out right.
#include "time_calendar.h"

#include <cmath>

#include "suds_message.h"
#include "wall_clock.h"

const int16_t month_days_table[2][15] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365, 396, 424},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366, 397, 425},
};

// Entries per row of month_days_table: months 1 to 14 have a start and a
// length, month 15 only a start.
constexpr int32_t MONTH_TABLE_ENTRIES = 15;
constexpr double SECONDS_PER_DAY = 86400.0;

// Integer division rounded toward minus infinity (C++ rounds toward zero).
static int64_t floor_div(int64_t numerator, int64_t denominator)
{
    int64_t quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0)))
        quotient -= 1;
    return quotient;
}

static const int16_t *month_days_row(int16_t leap)
{
    return month_days_table[leap ? 1 : 0];
}

// Entry of month_days_table for the start of a month; months outside the
// table take its nearest end, so the table is never read outside.
static int32_t month_table_index(int32_t month)
{
    if (month < 1)
        return 0;
    if (month > MONTH_TABLE_ENTRIES)
        return MONTH_TABLE_ENTRIES - 1;
    return month - 1;
}

int16_t is_leap_year(int16_t year, int16_t calendar)
{
    int32_t y = year < 0 ? year + 1 : year;   // 1 BC is year 0 of the arithmetic
    if (y % 4 != 0)
        return 0;
    if (calendar == CALENDAR_GREGORIAN && y % 100 == 0 && y % 400 != 0)
        return 0;
    return 1;
}

int16_t day_of_year(int16_t month, int16_t day, int16_t leap)
{
    return static_cast<int16_t>(month_days_row(leap)[month_table_index(month)] + day);
}

void doy_to_month_day(int16_t doy, int16_t leap, int16_t *month, int16_t *day)
{
    const int16_t *row = month_days_row(leap);
    if (doy <= 0) {
        *month = 1;
        *day = doy;
        return;
    }
    // Past the table's last entry the month becomes 15, one beyond the
    // table, with the day counted from the table's end.
    int16_t m = 1;
    while (m < MONTH_TABLE_ENTRIES && row[m] < doy)
        m++;
    *month = m;
    *day = static_cast<int16_t>(doy - row[m - 1]);
}

int32_t julian_day_number(int16_t year, int16_t month, int16_t day, int16_t calendar)
{
    int32_t y = year < 0 ? year + 1 : year;
    int32_t m = month;
    if (m == 1 || m == 2) {
        y -= 1;
        m += 12;
    }
    int64_t jd = floor_div(1461 * (y + 4712), 4) + month_days_table[0][month_table_index(m)] +
                 day;
    if (calendar == CALENDAR_GREGORIAN)
        jd += floor_div(y, 400) - floor_div(y, 100) + 2;
    return static_cast<int32_t>(jd);
}

void julian_day_to_date(int32_t jd, int16_t *year, int16_t *month, int16_t *day,
                        int16_t calendar)
{
    int64_t y = -4799;
    int64_t d;
    if (calendar == CALENDAR_GREGORIAN) {
        d = static_cast<int64_t>(jd) + 31739;
        int64_t cycles = floor_div(d - 1, 146097);   // 400-year cycles
        y += 400 * cycles;
        d -= 146097 * cycles;
        int64_t centuries = floor_div(d - 1, 36524);
        if (centuries > 3)
            centuries = 3;
        y += 100 * centuries;
        d -= 36524 * centuries;
    } else {
        d = static_cast<int64_t>(jd) + 31777;
    }
    int64_t quads = floor_div(d - 1, 1461);
    y += 4 * quads;
    d -= 1461 * quads;
    int64_t years = floor_div(d - 1, 365);
    if (years > 3)
        years = 3;
    y += years;
    d -= 365 * years;
    if (y <= 0)
        y -= 1;   // there is no year 0
    *year = static_cast<int16_t>(y);
    doy_to_month_day(static_cast<int16_t>(d), is_leap_year(*year, calendar), month, day);
}

EpochTime time_now(void)
{
    WallClockReading reading;
    platform_read_wall_clock(&reading);
    // gmt_offset_seconds already holds daylight saving, so no separate hour.
    return static_cast<double>(reading.utc_seconds) + reading.milliseconds / 1000.0 +
           reading.gmt_offset_seconds;
}

EpochTime date_to_epoch(int16_t year, int16_t month, int16_t day, int16_t hour,
                        int16_t minute, double second)
{
    bool failed = false;
    if (year == 0) {
        suds_set_message("ERROR: Bad year value: %d", year);
        failed = true;
    }
    if (month == 0)
        doy_to_month_day(day, is_leap_year(year, CALENDAR_GREGORIAN), &month, &day);
    if (month < 1 || month > 12) {
        suds_set_message("ERROR: Bad month value: %d", month);
        failed = true;
    }
    // The table gives month lengths for months 1 to 14 only; beyond them the
    // month's own message stands.
    if (month >= 1 && month < MONTH_TABLE_ENTRIES) {
        const int16_t *row = month_days_row(is_leap_year(year, CALENDAR_GREGORIAN));
        if (day < 1 || day > row[month] - row[month - 1]) {
            suds_set_message("ERROR: Bad day value: %d", day);
            failed = true;
        }
    }
    if (failed)
        return 0.0;
    double days = julian_day_number(year, month, day, CALENDAR_GREGORIAN) - EPOCH_JULIAN_DAY;
    return days * SECONDS_PER_DAY + hour * 3600.0 + minute * 60.0 + second;
}

int16_t epoch_to_date(EpochTime t, int16_t *year, int16_t *month, int16_t *day,
                      int16_t *hour, int16_t *minute, double *second)
{
    if (std::isnan(t))
        t = 0.0;
    if (t < EPOCH_TIME_MIN)
        t = EPOCH_TIME_MIN;
    if (t >= EPOCH_TIME_END)
        t = EPOCH_TIME_END - 1.0;
    double days = std::floor(t / SECONDS_PER_DAY);
    double rest = t - days * SECONDS_PER_DAY;
    // A tiny negative time can round up to a whole day; it is midnight of
    // the next day, not 24:00:00 of the one before.
    if (rest >= SECONDS_PER_DAY) {
        days += 1.0;
        rest = 0.0;
    }
    julian_day_to_date(static_cast<int32_t>(days) + EPOCH_JULIAN_DAY, year, month, day,
                       CALENDAR_GREGORIAN);
    int32_t whole = static_cast<int32_t>(rest);
    *hour = static_cast<int16_t>(whole / 3600);
    rest -= *hour * 3600.0;
    *minute = static_cast<int16_t>(static_cast<int32_t>(rest) / 60);
    *second = rest - *minute * 60.0;
    return 1;
}
