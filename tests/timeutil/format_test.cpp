// format_time: the thirteen layouts of a data time and of the unset time
// (programs read the latter back as unset), the two-digit year, the blank-
// flagged hour, unknown codes, and the '*' text for times no layout can show.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "calendar_oracle.h"
#include "time_format.h"

#include "calendar_oracle.inc"

namespace {

// One expected text for one layout code of a single time.
struct LayoutCase {
    TimeFormat code;
    const char *text;
};

// Each failure names both the time and the code, since one table covers all thirteen layouts.
void expect_layouts(EpochTime t, const LayoutCase *cases, size_t count)
{
    for (size_t i = 0; i < count; i++)
        EXPECT_STREQ(format_time(t, cases[i].code), cases[i].text)
            << "time " << t << " code " << cases[i].code;
}

// Layout 9 is the whole seconds in hexadecimal, and layouts 8, 10 and 12 show the day of year,
// 167.
TEST(FormatTime, AllLayoutsOfADataTime)
{
    // 2003-06-16 14:05:09.5
    const LayoutCase cases[] = {
        {0, "030616140509.500"},
        {1, "030616140509"},
        {2, "03 06 16 14 05 09.500"},
        {3, "03 06 16 14 05 09"},
        {4, "06/16/03 14:05:09.500"},
        {5, "06/16/03 14:05:09"},
        {6, "Jun 16, 2003 14:05 09.500 GMT"},
        {7, "Jun 16, 2003 14:05 09 GMT"},
        {8, "03 167 14:05:09.500"},
        {9, "3EEDCE95"},
        {10, "03*167+14:05:09.500"},
        {11, "06/16/03 14:05:09.500000"},
        {12, "03*167+14:05:09.500000"},
    };
    expect_layouts(1055772309.5, cases, std::size(cases));
}

// Layout 9 prints the 32-bit two's complement of -2147472000, which is -2^31 + 0x2D80.
TEST(FormatTime, AllLayoutsOfTheUnsetTime)
{
    // 1901-12-14 00:00:00, the value every unset time field holds.
    const LayoutCase cases[] = {
        {0, "011214000000.000"},
        {1, "011214000000"},
        {2, "01 12 14 0 00 00.000"},
        {3, "01 12 14 0 00 00"},
        {4, "12/14/01 00:00:00.000"},
        {5, "12/14/01 00:00:00"},
        {6, "Dec 14, 1901 00:00 00.000 GMT"},
        {7, "Dec 14, 1901 00:00 00 GMT"},
        {8, "01 348 00:00:00.000"},
        {9, "80002D80"},
        {10, "01*348+00:00:00.000"},
        {11, "12/14/01 00:00:00.000000"},
        {12, "01*348+00:00:00.000000"},
    };
    expect_layouts(-2147472000.0, cases, std::size(cases));
}

TEST(FormatTime, FieldsThatVaryInWidth)
{
    // The hour of layouts 2 and 3 carries a blank flag and no separator.
    EXPECT_STREQ(format_time(1055739909.5, 2), "03 06 16 5 05 09.500");
    EXPECT_STREQ(format_time(1055739909.5, 3), "03 06 16 5 05 09");
    // Day of year of 1900 (common) and 2000 (leap) March 1.
    EXPECT_STREQ(format_time(-2203891200.0, 10), "00*060+00:00:00.000");
    EXPECT_STREQ(format_time(951868800.0, 10), "00*061+00:00:00.000");
    EXPECT_STREQ(format_time(-1.5, 4), "12/31/69 23:59:58.500");
    EXPECT_STREQ(format_time(-1.5, 9), "FFFFFFFF");          // cut toward zero: -1
    // Two-digit years outside 1900-2099 keep their sign and digits.
    EXPECT_STREQ(format_time(-3786825600.0, 4), "01/01/-50 00:00:00.000");   // 1850
    EXPECT_STREQ(format_time(5680281600.0, 4), "01/01/150 00:00:00.000");    // 2150
    // Whole-second layouts cut the fraction.
    EXPECT_STREQ(format_time(59.999, 5), "01/01/70 00:00:59");
}

TEST(FormatTime, UnknownCodesGiveLayoutZero)
{
    // Codes past either end, including the int16 extremes, fall back to layout 0.
    for (TimeFormat code : {TimeFormat(13), TimeFormat(-1), TimeFormat(32767), TimeFormat(-32768)})
        EXPECT_STREQ(format_time(1055772309.5, code), "030616140509.500") << "code " << code;
}

TEST(FormatTime, MatchesPythonCalendar)
{
    for (const EpochOracleRow &row : epoch_oracle) {
        // The oracle holds only layouts 4, 6, 9 and 12, one of each family of separators.
        EXPECT_STREQ(format_time(row.t, 4), row.layout4);
        EXPECT_STREQ(format_time(row.t, 6), row.layout6);
        EXPECT_STREQ(format_time(row.t, 9), row.layout9);
        EXPECT_STREQ(format_time(row.t, 12), row.layout12);
    }
}

TEST(FormatTime, TimesNoLayoutCanShowGiveStars)
{
    // The star texts are indexed by code and keep each layout's separators.
    const char *stars[13] = {
        "************.***",         "************",
        "** ** ** ** ** **.***",    "** ** ** ** ** **",
        "**/**/** **:**:**.***",    "**/**/** **:**:**",
        "*** **, **** **:** **.*** GMT", "*** **, **** **:** ** GMT",
        "** *** **:**:**.***",      "********",
        "******+**:**:**.***",      "**/**/** **:**:**.******",
        "******+**:**:**.******",
    };
    const double inf = std::numeric_limits<double>::infinity();
    // EPOCH_TIME_END is the first instant past year 32767, and one unit below EPOCH_TIME_MIN
    // precedes year -32767, so both sit just outside the range.
    for (double t : {std::nan(""), inf, -inf, 1e300, -1e300, EPOCH_TIME_END,
                     std::nextafter(EPOCH_TIME_MIN, -inf)})
        for (TimeFormat code = 0; code <= 12; code++)
            EXPECT_STREQ(format_time(t, code), stars[code]) << "time " << t << " code " << code;
    // Layout 9 needs whole seconds that fit 32 bits; the others do not.
    EXPECT_STREQ(format_time(2147483648.0, 9), "********");
    EXPECT_STREQ(format_time(-2147483649.0, 9), "********");
    // The hex layout cuts toward zero: 2147483647.9 gives INT32_MAX, and -2147483648.9 gives
    // INT32_MIN.
    EXPECT_STREQ(format_time(2147483647.9, 9), "7FFFFFFF");
    EXPECT_STREQ(format_time(-2147483648.9, 9), "80000000");
    // Other layouts still show times past 32 bits.
    EXPECT_STREQ(format_time(2147483648.0, 4), "01/19/38 03:14:08.000");
}

TEST(FormatTime, ExtremeYearsStayInsideTheBuffer)
{
    for (EpochTime t : {EPOCH_TIME_MIN, EPOCH_TIME_END - 0.25})
        for (TimeFormat code = 0; code <= 12; code++) {
            // At the extreme years each text must still fit FORMAT_BUFFER_SIZE including its
            // terminator. Only layouts 9, 10 and 12 fall back to stars there.
            const char *text = format_time(t, code);
            EXPECT_LT(strlen(text), size_t(FORMAT_BUFFER_SIZE));
            EXPECT_EQ(strchr(text, '*') == nullptr, code != 9 && code != 10 && code != 12)
                << text;
        }
    EXPECT_STREQ(format_time(EPOCH_TIME_MIN, 6), "Jan 1, -32767 00:00 00.000 GMT");
    // Year 32767 less 2000 prints five digits, 30767, in the two-digit place.
    EXPECT_STREQ(format_time(EPOCH_TIME_END - 0.25, 11), "12/31/30767 23:59:59.750000");
}

TEST(FormatTime, MonthAbbreviations)
{
    // Entry 0 is empty, so month numbers 1 to 12 index the table directly.
    EXPECT_STREQ(month_abbrev_table[0], "");
    EXPECT_STREQ(month_abbrev_table[1], "Jan");
    EXPECT_STREQ(month_abbrev_table[12], "Dec");
}

}  // namespace
