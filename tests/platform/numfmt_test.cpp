// Three-digit exponents with the field widths the Win32 C library kept.
#include "numfmt.h"

#include <cstring>
#include <gtest/gtest.h>

// Each row pairs a format with the exact text expected. The exponent always has at least three
// digits, and the field width counts them. So "%10.2E" of 1.0 gives " 1.00E+000": ten characters
// with one space of padding.
TEST(PlatformNumbers, ThreeDigitExponents)
{
    struct Case {
        const char *format;
        double value;
        const char *expected;
    };
    const Case cases[] = {
        {"%+9.7e ", 1.5, "+1.5000000e+000 "},
        {"%+9.7e ", -0.000125, "-1.2500000e-004 "},
        {"%+18.16le ", 1.0 / 3.0, "+3.3333333333333331e-001 "},
        {"%10.2E", 1.0, " 1.00E+000"},
        {"%10.2E", -12345.0, "-1.23E+004"},
        {"%12.2E", 1.0, "   1.00E+000"},
        {"%-12.2e|", 1.0, "1.00e+000   |"},
        {"%012.2e", -1.0, "-001.00e+000"},
        {"%10.1e", 1e100, "  1.0e+100"},
        {"%e", 0.0, "0.000000e+000"},
        {"x=%e", 1e-5, "x=1.000000e-005"},
        {"%%%9.1e", 2.0, "% 2.0e+000"},
    };
    for (const Case &c : cases) {
        char out[64];
        EXPECT_EQ(platform_format_exp3(out, sizeof out, c.format, c.value),
                  static_cast<int>(strlen(c.expected))) << c.format;
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // "1.000000e+000" needs fourteen bytes, more than tight's eight. The call must return -1 and
    // leave an empty string rather than a cut result.
    char tight[8];
    EXPECT_EQ(platform_format_exp3(tight, sizeof tight, "%e", 1.0), -1);
    EXPECT_STREQ(tight, "");
}
