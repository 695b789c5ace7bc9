// Base-36 texts of the event file names: widths, overflow stars, parsing
// with either letter case.
#include <gtest/gtest.h>

#include <string>

#include "morivan.h"

TEST(Base36, Format)
{
    struct Case {
        unsigned long value;
        short width;
        const char *text;
    };
    // A positive width pads with zeros, and a negative one gives at most that many digits with no
    // padding; a value too big for the width prints one star per place, so 1296 = 36^2 at width 2
    // gives "**".
    const Case cases[] = {
        {0, 2, "00"},   {9, 2, "09"},     {10, 2, "0A"},    {35, 2, "0Z"},
        {36, 2, "10"},  {1295, 2, "ZZ"},  {1296, 2, "**"},  {0, -3, "0"},
        {46655, -3, "ZZZ"}, {46656, -3, "***"}, {37, -7, "11"},
        {2176782335ul, 6, "ZZZZZZ"}, {2176782336ul, 6, "******"},
        {2176782336ul, 7, "1000000"},
    };
    for (const Case &c : cases) {
        char out[16];
        EXPECT_STREQ(format_base36(out, c.value, c.width), c.text) << c.value << " " << c.width;
    }
    // Width 0 writes nothing and returns the buffer as it was.
    char untouched[4] = "abc";
    EXPECT_STREQ(format_base36(untouched, 5, 0), "abc");
}

TEST(Base36, Parse)
{
    struct Case {
        const char *text;
        long value;
    };
    // Leading blanks and dashes are skipped and parsing stops at the first other character: "
    // 1Z.x" is 1*36 + 35 = 71, and "-7" reads as 7.
    const Case cases[] = {
        {"00", 0}, {"0A", 10}, {"ZZ", 1295}, {"zz", 1295}, {"0a", 10},
        {"  1Z.x", 71}, {"--", 0}, {"", 0}, {"-7", 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parse_base36(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(power_of_36(0), 1ul);
    EXPECT_EQ(power_of_36(1), 36ul);
    EXPECT_EQ(power_of_36(6), 2176782336ul);
    // Exponent 7 is past the 36^6 that the six-digit names use, and gives 1.
    EXPECT_EQ(power_of_36(7), 1ul);
}
