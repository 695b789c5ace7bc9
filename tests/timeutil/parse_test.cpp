// parse_time with the clock fixed, so that the defaults (today's local date)
// are known: both field orders, the two-digit-year pivot, missing fields, the
// leading-blank quirk, refused dates, and numbers too large for their field.
#include <gtest/gtest.h>

#include "suds_message.h"
#include "time_parse.h"
#include "wall_clock.h"

namespace {

// Local "now" is 2003-06-17 00:30:00: 23:30 UTC the day before, one hour east,
// so a parser that ignored the zone offset would default to the 16th.
class ParseTime : public testing::Test {
protected:
    void SetUp() override
    {
        WallClockReading fixed{1055806200, 0, 3600};
        platform_fix_wall_clock(&fixed);
        suds_set_message("%s", "");
    }
    void TearDown() override { platform_fix_wall_clock(nullptr); }
};

struct ParseCase {
    const char *text;
    int16_t month_day;
    int16_t year, month, day, hour, minute;
    double second;
};

TEST_F(ParseTime, ReadsBothOrdersAndFillsMissingFields)
{
    const ParseCase cases[] = {
        {"06/16/03 14:05:09.5", 1, 2003, 6, 16, 14, 5, 9.5},
        {"03*167+14:05:09.5", 0, 2003, 6, 16, 14, 5, 9.5},
        {"6-16-2003 14 5 9.5", 1, 2003, 6, 16, 14, 5, 9.5},
        {"2003 167 14 5 9.5", 0, 2003, 6, 16, 14, 5, 9.5},
        {"06 16 03", 1, 2003, 6, 16, 0, 0, 0.0},
        {"00*060", 0, 2000, 2, 29, 0, 0, 0.0},
        {"03*365+23:59:59.999", 0, 2003, 12, 31, 23, 59, 59.999},
        // Two-digit years: below 70 is 20xx, 70 to 99 is 19xx, 100 up stays.
        {"12/14/01", 1, 2001, 12, 14, 0, 0, 0.0},
        {"12/14/69", 1, 2069, 12, 14, 0, 0, 0.0},
        {"12/14/70", 1, 1970, 12, 14, 0, 0, 0.0},
        {"12/14/99", 1, 1999, 12, 14, 0, 0, 0.0},
        {"12/14/100", 1, 100, 12, 14, 0, 0, 0.0},
        {"12/14/1901", 1, 1901, 12, 14, 0, 0, 0.0},
        // Missing fields: today's local date (2003-06-17), midnight.
        {"6", 1, 2003, 6, 17, 0, 0, 0.0},
        {"", 1, 2003, 6, 17, 0, 0, 0.0},
        {"", 0, 2003, 6, 17, 0, 0, 0.0},
        {"03", 0, 2003, 6, 17, 0, 0, 0.0},
        // A first field that is no number reads as 0: month 0 takes today's
        // day (17) as a day of the year; year 0 becomes 2000, with today's
        // day of the year (168) in leap 2000.
        {"x", 1, 2003, 1, 17, 0, 0, 0.0},
        {"x", 0, 2000, 6, 16, 0, 0, 0.0},
        // Leading blanks: the first number is read twice (month, then day).
        {"  06/16/03", 1, 2016, 6, 6, 3, 0, 0.0},
        // Hours are not checked; 25 is one o'clock the next day.
        {"06/16/03 25", 1, 2003, 6, 17, 1, 0, 0.0},
    };
    for (const ParseCase &c : cases)
        EXPECT_EQ(parse_time(c.text, c.month_day),
                  date_to_epoch(c.year, c.month, c.day, c.hour, c.minute, c.second))
            << "\"" << c.text << "\" month_day " << c.month_day;
}

TEST_F(ParseTime, NullTextReadsAsEmpty)
{
    EXPECT_EQ(parse_time(nullptr, 1), date_to_epoch(2003, 6, 17, 0, 0, 0.0));
}

TEST_F(ParseTime, RefusesBadDatesAndOversizedNumbers)
{
    struct Case { const char *text; int16_t month_day; const char *message; } cases[] = {
        {"03*400", 0, "ERROR: Bad month value: 14"},
        {"02/29/03", 1, "ERROR: Bad day value: 29"},
        {"13/01/03", 1, "ERROR: Bad month value: 13"},
        {"-5/01/03", 1, "ERROR: Bad month value: -5"},
        // Numbers that do not fit their 16-bit field are refused, not wrapped.
        {"99999/01/03", 1, "ERROR: Bad month value: 99999"},
        {"-40000/01/03", 1, "ERROR: Bad month value: -40000"},
        {"01/70000/03", 1, "ERROR: Bad day value: 70000"},
        {"01/01/99999999999999999999", 1, "ERROR: Bad year value: 99999999999999999999"},
        {"99999*001", 0, "ERROR: Bad year value: 99999"},
        {"03*40000", 0, "ERROR: Bad day value: 40000"},
        {"01/01/03 40000", 1, "ERROR: Bad hour value: 40000"},
        {"01/01/03 01:32768", 1, "ERROR: Bad minute value: 32768"},
        {"01/01/03 01:02:1e999", 1, "ERROR: Bad second value: inf"},
    };
    for (const Case &c : cases) {
        suds_set_message("%s", "");
        EXPECT_EQ(parse_time(c.text, c.month_day), 0.0) << c.text;
        EXPECT_STREQ(suds_message, c.message) << c.text;
    }
}

TEST_F(ParseTime, SixteenBitLimitsAreAccepted)
{
    // 32767 fits its field: an hour of 32767 carries over many days.
    EXPECT_EQ(parse_time("01/01/03 32767", 1), date_to_epoch(2003, 1, 1, 32767, 0, 0.0));
    EXPECT_STREQ(suds_message, "");
}

TEST(NextNumberField, StepsOverDigitsThenSeparators)
{
    struct Case { const char *text; size_t offset; } cases[] = {
        {"123abc45", 6}, {"", 0}, {"abc", 3}, {"  7", 2}, {"12", 2}, {"06/16", 3},
        {"9.500", 2}, {"-5/1", 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(next_number_field(c.text), c.text + c.offset) << "\"" << c.text << "\"";
}

}  // namespace
