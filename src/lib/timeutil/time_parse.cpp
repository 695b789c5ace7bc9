// parse_time: a time typed by a user or held in an ASCII file, read number by
// number with any non-digit characters between the fields. Missing fields
// take today's local date at midnight. Only the C locale is used.
#include "time_parse.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "suds_message.h"

const char *next_number_field(const char *p)
{
    if (*p == '\0')
        return p;
    while (isdigit(static_cast<unsigned char>(*p)))
        p++;
    while (*p != '\0' && !isdigit(static_cast<unsigned char>(*p)))
        p++;
    return p;
}

// Reads a decimal integer at p as the classic text-to-int conversion does
// (leading white space, a sign, digits; 0 without digits) into *value.
// Returns false when the number does not fit 16 bits, with the field's
// message, quoting the number as written, in suds_message.
static bool read_int16_field(const char *p, const char *field_name, int16_t *value)
{
    while (isspace(static_cast<unsigned char>(*p)))
        p++;
    const char *number_start = p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        p++;
    int32_t magnitude = 0;
    bool too_large = false;
    while (isdigit(static_cast<unsigned char>(*p))) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > INT16_MAX + 1) {
            too_large = true;
            magnitude = INT16_MAX + 1;   // keeps the arithmetic bounded
        }
        p++;
    }
    int32_t number = negative ? -magnitude : magnitude;
    if (too_large || number < INT16_MIN || number > INT16_MAX) {
        suds_set_message("ERROR: Bad %s value: %.*s", field_name,
                         static_cast<int>(p - number_start), number_start);
        return false;
    }
    *value = static_cast<int16_t>(number);
    return true;
}

static bool read_second_field(const char *p, double *value)
{
    double number = strtod(p, nullptr);
    if (!std::isfinite(number)) {
        suds_set_message("ERROR: Bad second value: %g", number);
        return false;
    }
    *value = number;
    return true;
}

// Two-digit years: below 70 (0 and negatives too) are 20xx, 70 to 99 19xx.
static int16_t complete_year(int16_t year)
{
    if (year < 70)
        return static_cast<int16_t>(year + 2000);
    if (year < 100)
        return static_cast<int16_t>(year + 1900);
    return year;
}

EpochTime parse_time(const char *text, int16_t month_day)
{
    if (text == nullptr)
        text = "";
    int16_t year, month, day, hour, minute;
    double second;
    epoch_to_date(time_now(), &year, &month, &day, &hour, &minute, &second);
    int16_t doy = day_of_year(month, day, is_leap_year(year, CALENDAR_GREGORIAN));
    hour = 0;
    minute = 0;
    second = 0.0;

    // The first field is read where the text begins, so leading blanks act as
    // a separator that the walk to the second field lands behind as well.
    const char *p = text;
    if (month_day) {
        if (*p && !read_int16_field(p, "month", &month))
            return 0.0;
        p = next_number_field(p);
        if (*p && !read_int16_field(p, "day", &day))
            return 0.0;
        p = next_number_field(p);
    }
    if (*p) {
        if (!read_int16_field(p, "year", &year))
            return 0.0;
        year = complete_year(year);
    }
    p = next_number_field(p);
    if (!month_day) {
        if (*p && !read_int16_field(p, "day", &doy))
            return 0.0;
        p = next_number_field(p);
        doy_to_month_day(doy, is_leap_year(year, CALENDAR_GREGORIAN), &month, &day);
    }
    if (*p && !read_int16_field(p, "hour", &hour))
        return 0.0;
    p = next_number_field(p);
    if (*p && !read_int16_field(p, "minute", &minute))
        return 0.0;
    p = next_number_field(p);
    if (*p && !read_second_field(p, &second))
        return 0.0;
    return date_to_epoch(year, month, day, hour, minute, second);
}
