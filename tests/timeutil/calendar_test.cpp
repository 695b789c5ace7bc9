// Calendar and epoch conversions: the leap-year rules of both calendars, day
// numbers around the 1582 switch and in years BC, the day-of-year table and
// its ends, date_to_epoch failures, and a cross-check against Python's own
// calendar (calendar_oracle.inc, made by make_calendar_oracle.py).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "calendar_oracle.h"
#include "suds_message.h"
#include "time_calendar.h"
#include "wall_clock.h"

#include "calendar_oracle.inc"

namespace {

// Plain int fields, so that braced lists of literals can be compared directly with what split
// returns; second stays a double to hold fractions such as 9.5.
struct Date {
    int year, month, day, hour, minute;
    double second;
};

// Runs epoch_to_date into int16_t outputs, records a failure unless it returns 1, and widens the
// parts into a Date.
Date split(EpochTime t)
{
    int16_t year, month, day, hour, minute;
    double second;
    EXPECT_EQ(epoch_to_date(t, &year, &month, &day, &hour, &minute, &second), 1);
    return {year, month, day, hour, minute, second};
}

// SCOPED_TRACE tags every failure below with what; the second uses EXPECT_DOUBLE_EQ (within four
// units in the last place), so fractional seconds need not come out bit for bit.
void expect_date(const Date &got, const Date &want, const char *what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(got.year, want.year);
    EXPECT_EQ(got.month, want.month);
    EXPECT_EQ(got.day, want.day);
    EXPECT_EQ(got.hour, want.hour);
    EXPECT_EQ(got.minute, want.minute);
    EXPECT_DOUBLE_EQ(got.second, want.second);
}

TEST(Calendar, LeapYearsOfBothCalendars)
{
    // Negative years are BC, and the expected values count them one year off. For example, -1 (1
    // BC) is leap in both calendars, and -401 is a Gregorian leap year while -101 is leap only in
    // the Julian calendar.
    struct Case { int16_t year, calendar, leap; } cases[] = {
        {1900, CALENDAR_GREGORIAN, 0}, {2000, CALENDAR_GREGORIAN, 1},
        {1900, CALENDAR_JULIAN, 1},    {2003, CALENDAR_GREGORIAN, 0},
        {2004, CALENDAR_GREGORIAN, 1}, {2100, CALENDAR_GREGORIAN, 0},
        {-1, CALENDAR_GREGORIAN, 1},   {-1, CALENDAR_JULIAN, 1},       // 1 BC
        {-4, CALENDAR_GREGORIAN, 0},   {-5, CALENDAR_JULIAN, 1},
        {-101, CALENDAR_GREGORIAN, 0}, {-101, CALENDAR_JULIAN, 1},     // 101 BC
        {-401, CALENDAR_GREGORIAN, 1}, {1600, 7, 1},   // any flag but 1 is Julian
        {1700, 7, 1},
    };
    // Each failure names the year and the calendar flag, since several rows share a year.
    for (const Case &c : cases)
        EXPECT_EQ(is_leap_year(c.year, c.calendar), c.leap)
            << "year " << c.year << " calendar " << c.calendar;
}

TEST(Calendar, DayNumbersMatchTheClassicFormula)
{
    // Every oracle row is checked in both directions and in both calendars: the date gives each
    // day number, and each day number gives the date back.
    for (const DayNumberOracleRow &row : day_number_oracle) {
        SCOPED_TRACE(testing::Message() << row.year << "-" << row.month << "-" << row.day);
        EXPECT_EQ(julian_day_number(row.year, row.month, row.day, CALENDAR_GREGORIAN),
                  row.gregorian_day_number);
        EXPECT_EQ(julian_day_number(row.year, row.month, row.day, CALENDAR_JULIAN),
                  row.julian_day_number);
        int16_t year, month, day;
        // julian_day_to_date overwrites year, month and day, so the same three variables serve
        // both reverse checks.
        julian_day_to_date(row.gregorian_day_number, &year, &month, &day, CALENDAR_GREGORIAN);
        EXPECT_EQ(year, row.year);
        EXPECT_EQ(month, row.month);
        EXPECT_EQ(day, row.day);
        julian_day_to_date(row.julian_day_number, &year, &month, &day, CALENDAR_JULIAN);
        EXPECT_EQ(year, row.year);
        EXPECT_EQ(month, row.month);
        EXPECT_EQ(day, row.day);
    }
}

TEST(Calendar, DayNumberLandmarks)
{
    // The epoch is Julian day EPOCH_JULIAN_DAY. Julian 1582-10-04 is followed directly by
    // Gregorian 1582-10-15. Day 0 is 1 January 4713 BC in the Julian calendar, written -4713.
    EXPECT_EQ(julian_day_number(1970, 1, 1, CALENDAR_GREGORIAN), EPOCH_JULIAN_DAY);
    EXPECT_EQ(julian_day_number(1582, 10, 4, CALENDAR_JULIAN) + 1,
              julian_day_number(1582, 10, 15, CALENDAR_GREGORIAN));
    EXPECT_EQ(julian_day_number(-4713, 1, 1, CALENDAR_JULIAN), 0);
    int16_t year, month, day;
    julian_day_to_date(EPOCH_JULIAN_DAY, &year, &month, &day, CALENDAR_GREGORIAN);
    EXPECT_EQ(year, 1970);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
    julian_day_to_date(0, &year, &month, &day, CALENDAR_JULIAN);
    EXPECT_EQ(year, -4713);
    EXPECT_EQ(month, 1);
    EXPECT_EQ(day, 1);
}

TEST(Calendar, EveryDayNumberRoundTripsOverFourCenturies)
{
    // 1600-03-01 to 2400-03-01 covers every leap rule of both calendars.
    for (int calendar : {CALENDAR_GREGORIAN, CALENDAR_JULIAN}) {
        // The bounds are computed in the calendar under test, so each pass walks that calendar's
        // own days, about 292,000 of them.
        int32_t first = julian_day_number(1600, 3, 1, calendar);
        int32_t last = julian_day_number(2400, 3, 1, calendar);
        for (int32_t jd = first; jd <= last; jd++) {
            int16_t year, month, day;
            julian_day_to_date(jd, &year, &month, &day, calendar);
            // ASSERT stops at the first bad day rather than reporting thousands of follow-on
            // failures.
            ASSERT_GE(month, 1);
            ASSERT_LE(month, 12);
            ASSERT_EQ(julian_day_number(year, month, day, calendar), jd) << "calendar " << calendar;
        }
    }
}

TEST(Calendar, DayOfYearTable)
{
    // doy_to_month_day does not check its range. In a common year 366 becomes month 13, and 424
    // becomes 14/28. The leap flag adds a day only to the first February, so month 14 still ends
    // 28 days after month 13. Everything past that goes to month 15: 32767 - 424 = 32343. A zero
    // or negative day of year stays in January as day 0 or below.
    struct Case { int16_t doy, leap, month, day; } cases[] = {
        {60, 1, 2, 29}, {60, 0, 3, 1}, {1, 0, 1, 1}, {365, 0, 12, 31}, {366, 1, 12, 31},
        {366, 0, 13, 1},    // past the year: the next January
        {424, 0, 14, 28}, {425, 1, 14, 28},
        {425, 0, 15, 1},    // past the table: month 15, never read beyond it
        {426, 1, 15, 1}, {32767, 0, 15, 32343},
        {0, 0, 1, 0}, {-5, 1, 1, -5},
    };
    for (const Case &c : cases) {
        // The -99 presets make an output that was never written show up as a mismatch.
        int16_t month = -99, day = -99;
        doy_to_month_day(c.doy, c.leap, &month, &day);
        EXPECT_EQ(month, c.month) << "doy " << c.doy << " leap " << c.leap;
        EXPECT_EQ(day, c.day) << "doy " << c.doy << " leap " << c.leap;
    }
    // In the inverse direction March 1 is day 60, or 61 in a leap year, and month 13 continues
    // past December 31.
    EXPECT_EQ(day_of_year(3, 1, 0), 60);
    EXPECT_EQ(day_of_year(3, 1, 1), 61);
    EXPECT_EQ(day_of_year(12, 31, 1), 366);
    EXPECT_EQ(day_of_year(13, 1, 0), 366);
    // Months beyond the table take its nearest end.
    EXPECT_EQ(day_of_year(0, 5, 0), 5);
    // Month 99 is treated as month 15, which starts at day 425 in a common year.
    EXPECT_EQ(day_of_year(99, 1, 0), 425);
}

TEST(DateToEpoch, DayOfYearAndMonthDayAgree)
{
    // Month 0 makes the day a day of the year: 2003 day 167 is 151 days through May plus 16, that
    // is June 16, and 2000 day 60 is February 29.
    EXPECT_EQ(date_to_epoch(2003, 0, 167, 0, 0, 0.0), date_to_epoch(2003, 6, 16, 0, 0, 0.0));
    EXPECT_EQ(date_to_epoch(2000, 0, 60, 0, 0, 0.0), date_to_epoch(2000, 2, 29, 0, 0, 0.0));
    EXPECT_EQ(date_to_epoch(1970, 1, 1, 0, 0, 0.0), 0.0);
    // Hour, minute and second are not checked: they carry into the next day.
    EXPECT_EQ(date_to_epoch(2003, 6, 16, 25, 0, 0.0), date_to_epoch(2003, 6, 17, 1, 0, 0.0));
    EXPECT_EQ(date_to_epoch(2003, 6, 16, 0, -1, 0.0), date_to_epoch(2003, 6, 15, 23, 59, 0.0));
}

TEST(DateToEpoch, MatchesPythonCalendar)
{
    // Exact equality is required: the oracle times are the values the conversion must produce bit
    // for bit.
    for (const EpochOracleRow &row : epoch_oracle)
        EXPECT_EQ(date_to_epoch(row.year, row.month, row.day, row.hour, row.minute, row.second),
                  row.t)
            << row.layout4;
}

TEST(DateToEpoch, RefusesBadDatesWithTheLastMessage)
{
    struct Case { int16_t year, month, day; const char *message; } cases[] = {
        {2003, 2, 29, "ERROR: Bad day value: 29"},
        {2003, 4, 31, "ERROR: Bad day value: 31"},
        {2003, 6, 0, "ERROR: Bad day value: 0"},
        {0, 6, 16, "ERROR: Bad year value: 0"},
        {2003, 13, 1, "ERROR: Bad month value: 13"},
        {2003, -1, 1, "ERROR: Bad month value: -1"},
        {2003, 0, 366, "ERROR: Bad month value: 13"},   // day of year past a common year
        {2003, 0, 400, "ERROR: Bad month value: 14"},
        {2003, 0, 0, "ERROR: Bad day value: 0"},
        {2003, 0, 425, "ERROR: Bad month value: 15"},   // beyond the table
        {2003, 0, 32767, "ERROR: Bad month value: 15"},
        {2003, 32767, 32767, "ERROR: Bad month value: 32767"},
        {2003, 13, 40, "ERROR: Bad day value: 40"},     // month 13 has 31 days in the table
        {0, 13, 1, "ERROR: Bad month value: 13"},       // several failures: the last text stays
        {0, 2, 30, "ERROR: Bad day value: 30"},
    };
    for (const Case &c : cases) {
        // The message is cleared before each call, so the text compared comes from this call
        // alone. The 0.0 returned on failure is also the epoch itself, so only the message tells
        // them apart.
        suds_set_message("%s", "");
        // A day of year of 366 in 2003 lands in month 13, which the month check refuses. For
        // 13/40, the day check against month 13's 31 days reports last and so wins.
        EXPECT_EQ(date_to_epoch(c.year, c.month, c.day, 12, 0, 0.0), 0.0)
            << c.year << "-" << c.month << "-" << c.day;
        EXPECT_STREQ(suds_message, c.message);
    }
}

TEST(EpochToDate, Landmarks)
{
    // -2147472000 is 1901-12-14, the value unset time fields hold; -1.5 steps back across the
    // epoch into 1969.
    expect_date(split(date_to_epoch(2003, 6, 16, 14, 5, 9.5)), {2003, 6, 16, 14, 5, 9.5},
                "round trip");
    expect_date(split(-1.5), {1969, 12, 31, 23, 59, 58.5}, "-1.5");
    expect_date(split(-2147472000.0), {1901, 12, 14, 0, 0, 0.0}, "unset time");
    // A tiny negative time rounds to a whole day: midnight, never 24:00:00.
    expect_date(split(-1e-12), {1970, 1, 1, 0, 0, 0.0}, "-1e-12");
}

TEST(EpochToDate, MatchesPythonCalendar)
{
    for (const EpochOracleRow &row : epoch_oracle)
        expect_date(split(row.t), {row.year, row.month, row.day, row.hour, row.minute, row.second},
                    row.layout4);
}

TEST(EpochToDate, ClampsTimesNoYearCanHold)
{
    const double inf = std::numeric_limits<double>::infinity();
    // NaN reads as the epoch, and anything beyond the representable years clamps to the first or
    // last second of year ±32767.
    expect_date(split(std::nan("")), {1970, 1, 1, 0, 0, 0.0}, "NaN");
    expect_date(split(inf), {32767, 12, 31, 23, 59, 59.0}, "+inf");
    expect_date(split(1e300), {32767, 12, 31, 23, 59, 59.0}, "1e300");
    expect_date(split(-inf), {-32767, 1, 1, 0, 0, 0.0}, "-inf");
    expect_date(split(EPOCH_TIME_MIN), {-32767, 1, 1, 0, 0, 0.0}, "first second");
    expect_date(split(EPOCH_TIME_END - 0.5), {32767, 12, 31, 23, 59, 59.5}, "last second");
    // EPOCH_TIME_MIN is midnight starting -32767-01-01, and EPOCH_TIME_END is midnight after
    // 32767-12-31, so END - 0.5 is inside the last second.
    EXPECT_EQ(EPOCH_TIME_MIN,
              (julian_day_number(-32767, 1, 1, CALENDAR_GREGORIAN) - EPOCH_JULIAN_DAY) * 86400.0);
    EXPECT_EQ(EPOCH_TIME_END,
              (julian_day_number(32767, 12, 31, CALENDAR_GREGORIAN) + 1 - EPOCH_JULIAN_DAY) *
                  86400.0);
}

TEST(TimeNow, AddsTheZoneOffsetToTheUtcClock)
{
    // 2003-06-16 23:30:00.250 UTC, two hours east: local 2003-06-17 01:30:00.25.
    WallClockReading fixed{1055806200, 250, 7200};
    // The reading holds seconds, then milliseconds, then the zone offset in seconds: 1055806200 +
    // 7200 + 0.250 = 1055813400.25, which is past midnight local time.
    platform_fix_wall_clock(&fixed);
    EpochTime now = time_now();
    // The clock is released before the checks, so a failed expectation cannot leave it fixed for
    // later tests.
    platform_fix_wall_clock(nullptr);
    EXPECT_DOUBLE_EQ(now, 1055813400.25);
    expect_date(split(now), {2003, 6, 17, 1, 30, 0.25}, "local");
}

}  // namespace
