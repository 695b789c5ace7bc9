// format_time: the thirteen fixed layouts of a time, written into the shared
// format_buffer. Times that no layout can show come out as the layout's shape
// filled with '*', so a reader sees at once that the value is unusable.
#include "time_format.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>

char format_buffer[FORMAT_BUFFER_SIZE];

const char *const month_abbrev_table[13] = {
    "", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec",
};

constexpr TimeFormat LAST_TIME_FORMAT = 12;

// What each layout prints for a time it cannot show.
static const char *const unshowable_time_text[LAST_TIME_FORMAT + 1] = {
    "************.***",
    "************",
    "** ** ** ** ** **.***",
    "** ** ** ** ** **",
    "**/**/** **:**:**.***",
    "**/**/** **:**:**",
    "*** **, **** **:** **.*** GMT",
    "*** **, **** **:** ** GMT",
    "** *** **:**:**.***",
    "********",
    "******+**:**:**.***",
    "**/**/** **:**:**.******",
    "******+**:**:**.******",
};

// Prints into format_buffer, cut at its end (no layout of a time in range
// comes near its 40 characters).
__attribute__((format(printf, 1, 2))) static void print_layout(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(format_buffer, sizeof format_buffer, format, args);
    va_end(args);
}

static const char *fill_unshowable(TimeFormat code)
{
    print_layout("%s", unshowable_time_text[code]);
    return format_buffer;
}

// Whole seconds as the signed 32-bit integer that layout 9 prints in hex.
static const char *format_hex_seconds(EpochTime t)
{
    double whole = std::trunc(t);
    if (!(whole >= INT32_MIN && whole <= INT32_MAX))
        return fill_unshowable(9);
    uint32_t bits = static_cast<uint32_t>(static_cast<int32_t>(whole));
    print_layout("%08lX", static_cast<unsigned long>(bits));
    return format_buffer;
}

const char *format_time(EpochTime t, TimeFormat code)
{
    if (code < 0 || code > LAST_TIME_FORMAT)
        code = 0;
    if (code == 9)
        return format_hex_seconds(t);
    if (!(t >= EPOCH_TIME_MIN && t < EPOCH_TIME_END))
        return fill_unshowable(code);

    int16_t year, month, day, hour, minute;
    double sec;
    epoch_to_date(t, &year, &month, &day, &hour, &minute, &sec);
    int yy = year >= 2000 ? year - 2000 : year - 1900;
    int doy = day_of_year(month, day, is_leap_year(year, CALENDAR_GREGORIAN));
    int whole_sec = static_cast<int>(sec);
    const char *abbrev = (month >= 1 && month <= 12) ? month_abbrev_table[month] : "";

    switch (code) {
    case 0:
        print_layout("%02d%02d%02d%02d%02d%06.3f", yy, month, day, hour, minute, sec);
        break;
    case 1:
        print_layout("%02d%02d%02d%02d%02d%02d", yy, month, day, hour, minute, whole_sec);
        break;
    case 2:
        print_layout("%02d %02d %02d% 02d %02d %06.3f", yy, month, day, hour, minute, sec);
        break;
    case 3:
        print_layout("%02d %02d %02d% 02d %02d %02d", yy, month, day, hour, minute,
                 whole_sec);
        break;
    case 4:
        print_layout("%02d/%02d/%02d %02d:%02d:%06.3f", month, day, yy, hour, minute, sec);
        break;
    case 5:
        print_layout("%02d/%02d/%02d %02d:%02d:%02d", month, day, yy, hour, minute,
                 whole_sec);
        break;
    case 6:
        print_layout("%s %d, %d %02d:%02d %06.3f GMT", abbrev, day, year, hour, minute,
                 sec);
        break;
    case 7:
        print_layout("%s %d, %d %02d:%02d %02d GMT", abbrev, day, year, hour, minute,
                 whole_sec);
        break;
    case 8:
        print_layout("%02d %03d %02d:%02d:%06.03f", yy, doy, hour, minute, sec);
        break;
    case 10:
        print_layout("%02d*%03d+%02d:%02d:%06.03f", yy, doy, hour, minute, sec);
        break;
    case 11:
        print_layout("%02d/%02d/%02d %02d:%02d:%09.6f", month, day, yy, hour, minute, sec);
        break;
    default:   // 12
        print_layout("%02d*%03d+%02d:%02d:%09.06f", yy, doy, hour, minute, sec);
        break;
    }
    return format_buffer;
}
