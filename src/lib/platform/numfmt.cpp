// Exponents printed with three digits, as the Win32 C library printed them:
// the field is formatted one narrower and the two-digit exponent widened.
#include "numfmt.h"

#include <cstdio>
#include <cstring>

// Longest format and result handled.
static const size_t FORMAT_MAX = 128;
static const size_t TEXT_MAX = 512;

// Finds the exponent sign of the first "e+dd"/"E-dd" in text whose digits
// run to a non-digit. Returns its offset and the digit count, or -1.
static long find_exponent(const char *text, int *digits)
{
    for (const char *c = text; *c != '\0'; c++) {
        if ((c[0] == 'e' || c[0] == 'E') && (c[1] == '+' || c[1] == '-') && c[2] >= '0' && c[2] <= '9') {
            int count = 0;
            while (c[2 + count] >= '0' && c[2 + count] <= '9')
                count++;
            *digits = count;
            return static_cast<long>(c + 1 - text);
        }
    }
    return -1;
}

// Copies format into narrowed with the width of its conversion one less
// (a width of 1 is dropped). Returns false when the format has no width or
// cannot be narrowed.
static bool narrow_width(const char *format, char *narrowed, size_t size)
{
    const char *percent = strchr(format, '%');
    while (percent != nullptr && percent[1] == '%')
        percent = strchr(percent + 2, '%');
    if (percent == nullptr)
        return false;
    const char *width_start = percent + 1 + strspn(percent + 1, "-+ #0");
    size_t width_length = strspn(width_start, "0123456789");
    if (width_length == 0 || width_length > 6)
        return false;
    int width = 0;
    for (size_t i = 0; i < width_length; i++)
        width = width * 10 + (width_start[i] - '0');
    char width_text[16] = "";
    if (width > 1)
        snprintf(width_text, sizeof width_text, "%d", width - 1);
    int written = snprintf(narrowed, size, "%.*s%s%s", static_cast<int>(width_start - format), format,
                           width_text, width_start + width_length);
    return written > 0 && static_cast<size_t>(written) < size;
}

int platform_format_exp3(char *out, size_t size, const char *format, double value)
{
    if (out == nullptr || size == 0)
        return -1;
    out[0] = '\0';
    if (format == nullptr || strlen(format) >= FORMAT_MAX)
        return -1;
    char text[TEXT_MAX];
    int length = snprintf(text, sizeof text, format, value);
    if (length < 0 || static_cast<size_t>(length) >= sizeof text - 1)
        return -1;
    int digits = 0;
    long sign = find_exponent(text, &digits);
    if (sign >= 0 && digits == 2) {
        char narrowed[FORMAT_MAX];
        if (narrow_width(format, narrowed, sizeof narrowed)) {
            length = snprintf(text, sizeof text, narrowed, value);
            if (length < 0 || static_cast<size_t>(length) >= sizeof text - 1)
                return -1;
            sign = find_exponent(text, &digits);
        }
        // Insert the third digit: "e+05" becomes "e+005".
        memmove(text + sign + 2, text + sign + 1, static_cast<size_t>(length - sign));
        text[sign + 1] = '0';
        length++;
    }
    if (static_cast<size_t>(length) >= size)
        return -1;
    memcpy(out, text, static_cast<size_t>(length) + 1);
    return length;
}
