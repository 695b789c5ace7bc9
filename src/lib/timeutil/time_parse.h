// Reading a time that a user typed or an ASCII file holds: numbers separated
// by any non-digit characters, in month/day order or in year and day-of-year
// order. The fixed output layouts are in time_format.h.
#pragma once
#include <cstdint>

#include "time_calendar.h"

// Returns the time of text. month_day nonzero reads month, day, year, hour,
// minute, second; zero reads year, day of year, hour, minute, second. Missing
// fields default to today's local date (time_now) at 00:00:00. Two-digit
// years below 70 are 20xx, 70 to 99 are 19xx, 100 and above stay. A null text
// reads as empty. On failure returns 0.0 with the text in suds_message: the
// messages of date_to_epoch, "ERROR: Bad <field> value: <number as written>"
// for a number that does not fit its 16-bit field (field: month, day, year,
// hour, minute) and "ERROR: Bad second value: %g" for seconds that are not a
// finite number.
EpochTime parse_time(const char *text, int16_t month_day);

// Returns the start of the field after the one at p: skips the digits at p,
// then every non-digit; stops on a digit or the terminating NUL. Returns p
// itself when p stands on the NUL.
const char *next_number_field(const char *p);
