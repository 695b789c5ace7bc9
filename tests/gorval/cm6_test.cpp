// The CM6 coder, second differences and checksum against the worked
// examples of the GSE2.0 coding, as a table.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cm6.h"

namespace {

std::string encode(int32_t value)
{
    char coded[CM6_MAX_CHARACTERS];
    int count = cm6_encode(value, coded);
    return std::string(coded, static_cast<size_t>(count));
}

TEST(Cm6, CodesOfTheFormat)
{
    struct Case {
        int32_t value;
        const char *code;
    };
    const Case cases[] = {
        {0, "+"},          {1, "-"},         {-1, "F"},        {15, "D"},
        {16, "UE"},        {-16, "kE"},      {511, "jT"},      {512, "Uk+"},
        {-1000, "kz6"},    {16383, "jzT"},   {16384, "UkU+"},  {2147483647, "VzzzzzT"},
        {-2147483647, "lzzzzzT"}, {INT32_MIN, "mUUUUU+"},
    };
    for (const Case &row : cases)
        EXPECT_EQ(encode(row.value), row.code) << row.value;
}

TEST(Cm6, LengthsGrowAtTheFormatsBounds)
{
    const struct {
        int32_t below;
        int characters;
    } bounds[] = {{16, 1}, {512, 2}, {16384, 3}, {524288, 4}, {16777216, 5}, {536870912, 6}};
    for (const auto &bound : bounds) {
        EXPECT_EQ(encode(bound.below - 1).size(), static_cast<size_t>(bound.characters));
        EXPECT_EQ(encode(-(bound.below - 1)).size(), static_cast<size_t>(bound.characters));
        EXPECT_EQ(encode(bound.below).size(), static_cast<size_t>(bound.characters + 1));
    }
}

TEST(Cm6, PowerOfTwoOnlyWithin32Bits)
{
    EXPECT_EQ(power_of_two(0), 1);
    EXPECT_EQ(power_of_two(31), int64_t{2147483648});
    EXPECT_EQ(power_of_two(32), 0);
    EXPECT_EQ(power_of_two(-1), 0);
}

TEST(Gse, SecondDifferencesWrapTo32Bits)
{
    // 1, 2, 3, 4 from zero history: 1, 0, 0, 0.
    EXPECT_EQ(second_difference(1, 0, 0), 1);
    EXPECT_EQ(second_difference(2, 1, 0), 0);
    EXPECT_EQ(second_difference(4, 3, 2), 0);
    // The first two differences of a trace are x0 and x1 - 2 x0.
    EXPECT_EQ(second_difference(7, 5, 0), -3);
    // Extremes wrap as two's complement 32-bit arithmetic does.
    EXPECT_EQ(second_difference(INT32_MIN, INT32_MAX, 0), -2147483646);
    EXPECT_EQ(second_difference(INT32_MAX, INT32_MIN, INT32_MAX), -2);
}

TEST(Gse, ChecksumOfTheFormat)
{
    struct Case {
        int32_t checksum;
        int32_t value;
        int32_t result;
    };
    const Case cases[] = {
        {0, 1, 1},
        {6, 4, 10},                      // 1 + 2 + 3 + 4
        {0, 100000005, 5},               // reduced value keeps its sign
        {5, -100000005, 0},
        {99999999, 1, 0},                // the sum is reduced too
        {-99999999, -2, -1},
        {0, INT32_MIN, -47483648},
        {99999999, INT32_MAX, 47483646},
    };
    for (const Case &row : cases)
        EXPECT_EQ(gse_checksum_step(row.checksum, row.value), row.result)
            << row.checksum << " + " << row.value;
}

}  // namespace
