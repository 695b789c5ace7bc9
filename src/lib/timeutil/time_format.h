// The thirteen fixed text layouts of a time (TimeFormat codes 0 to 12) and the
// month abbreviations they use. The parser of user-typed times is in
// time_parse.h.
#pragma once
#include <cstdint>

#include "time_calendar.h"

// Layout code of format_time: 0 to 12; any other value is taken as 0.
//  0 "%02d%02d%02d%02d%02d%06.3f"        yy month day hour minute sec
//  1 "%02d%02d%02d%02d%02d%02d"          the same, whole seconds
//  2 "%02d %02d %02d% 02d %02d %06.3f"   yy month day hour minute sec
//  3 "%02d %02d %02d% 02d %02d %02d"     the same, whole seconds
//  4 "%02d/%02d/%02d %02d:%02d:%06.3f"   month day yy hour minute sec
//  5 "%02d/%02d/%02d %02d:%02d:%02d"     the same, whole seconds
//  6 "%s %d, %d %02d:%02d %06.3f GMT"    abbrev day year hour minute sec
//  7 "%s %d, %d %02d:%02d %02d GMT"      the same, whole seconds
//  8 "%02d %03d %02d:%02d:%06.03f"       yy doy hour minute sec
//  9 "%08lX"                             whole seconds as a 32-bit integer
// 10 "%02d*%03d+%02d:%02d:%06.03f"       yy doy hour minute sec
// 11 "%02d/%02d/%02d %02d:%02d:%09.6f"   month day yy hour minute sec
// 12 "%02d*%03d+%02d:%02d:%09.06f"       yy doy hour minute sec
// yy is year - 2000 from 2000 on, else year - 1900 (at least two digits).
using TimeFormat = int16_t;

constexpr int FORMAT_BUFFER_SIZE = 40;

// The one buffer that format_time fills; every call overwrites it.
extern char format_buffer[FORMAT_BUFFER_SIZE];

// Month abbreviations by month number: "" at 0, then "Jan" to "Dec".
extern const char *const month_abbrev_table[13];

// Writes t in layout `code` into format_buffer and returns format_buffer.
// Never fails: a time that is not finite or lies outside EPOCH_TIME_MIN to
// EPOCH_TIME_END (for code 9: outside the 32-bit range) gives the layout's
// shape filled with '*', e.g. "**/**/** **:**:**.***" for code 4.
const char *format_time(EpochTime t, TimeFormat code);
