// Calendar half of the time library: leap years, days of the year, Julian day
// numbers and the conversions between calendar fields and EpochTime, plus the
// local wall clock. Text formatting and parsing live in time_format.h and
// time_parse.h.
#pragma once
#include <cstdint>

// Seconds since 1970-01-01 00:00:00 of the proleptic Gregorian calendar,
// 86400 to the day, fractions allowed, negative before 1970. Data times carry
// no time zone; only time_now applies one.
using EpochTime = double;

// Calendar flag: 1 selects the Gregorian calendar, any other value the Julian.
constexpr int16_t CALENDAR_JULIAN = 0;
constexpr int16_t CALENDAR_GREGORIAN = 1;

// Julian day number of 1970-01-01 (Gregorian), the day EpochTime counts from.
constexpr int32_t EPOCH_JULIAN_DAY = 2440588;

// Days before month m+1 (m = 0 to 14), row 0 for common years, row 1 for leap
// years; entries 12 to 14 stand for the January and February that follow.
extern const int16_t month_days_table[2][15];

// The span of times that epoch_to_date splits faithfully, so that every year
// fits 16 bits: EPOCH_TIME_MIN (year -32767, i.e. 32767 BC, January 1) up to,
// not including, EPOCH_TIME_END (year 32768 January 1).
constexpr EpochTime EPOCH_TIME_MIN = -1096162243200.0;
constexpr EpochTime EPOCH_TIME_END = 971890963200.0;

// Returns 1 when year is a leap year of the chosen calendar, else 0.
// Negative years are years BC (-1 is 1 BC; there is no year 0).
int16_t is_leap_year(int16_t year, int16_t calendar);

// Returns the day of the year of month/day: entry month-1 of row `leap`
// (nonzero = leap year) plus day. Months outside 1 to 15 are taken as the
// nearest end of the table, which is never indexed outside.
int16_t day_of_year(int16_t month, int16_t day, int16_t leap);

// Splits a day of the year into *month and *day. A doy of 0 or less gives
// month 1 with that doy as the day; a doy past the year gives month 13 or 14
// (the next year's January and February), and one past even those month 15,
// which date_to_epoch refuses.
void doy_to_month_day(int16_t doy, int16_t leap, int16_t *month, int16_t *day);

// Returns the Julian day number of the date (day 0 is 4713 BC January 1 of
// the Julian calendar). Negative years are years BC. A month outside the
// table (1 to 15) takes its nearest end; the table is never read outside.
int32_t julian_day_number(int16_t year, int16_t month, int16_t day, int16_t calendar);

// Splits a Julian day number into *year (BC negative, never 0), *month and
// *day of the chosen calendar. Days beyond the years that 16 bits hold give a
// wrapped year (epoch_to_date never passes such days).
void julian_day_to_date(int32_t jd, int16_t *year, int16_t *month, int16_t *day,
                        int16_t calendar);

// Returns the local wall-clock time now, written as if it were UTC, so that
// epoch_to_date shows the local date and time. Reads the platform clock.
EpochTime time_now(void);

// Returns the EpochTime of the date and time. A month of 0 makes day a day of
// the year. Hour, minute and second are not checked (hour 25 is the next
// day). On a year of 0, a bad month or a bad day returns 0.0 and leaves
// "ERROR: Bad year value: %d", "ERROR: Bad month value: %d" or
// "ERROR: Bad day value: %d" in suds_message (the last failing test's text).
EpochTime date_to_epoch(int16_t year, int16_t month, int16_t day, int16_t hour,
                        int16_t minute, double second);

// Splits t into Gregorian calendar fields; *second keeps the fraction and lies
// in [0, 60). A time outside EPOCH_TIME_MIN to EPOCH_TIME_END is clamped into
// that span (infinities to its ends, NaN to 0.0). Returns 1.
int16_t epoch_to_date(EpochTime t, int16_t *year, int16_t *month, int16_t *day,
                      int16_t *hour, int16_t *minute, double *second);
