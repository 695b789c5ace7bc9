// The two helpers of the spectra plot: decades with the logarithm of their
// mantissa, and the decade label texts as the axes print them.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "display.h"

namespace {

TEST(KorvenDisplay, DecadeAndMantissa)
{
    struct Case {
        float x;
        int16_t decade;
        double mantissa_log;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    // The mantissa comes back as its base-10 logarithm, 0 for exact powers of ten; FLT_MAX and the
    // smallest subnormal test the two ends of the float range.
    const Case cases[] = {
        {0.04f, -2, std::log10(4.0)},  {30.0f, 1, std::log10(3.0)}, {10.0f, 1, 0.0},
        {1.0f, 0, 0.0},                {0.1f, -1, 0.0},             {0.0234f, -2, std::log10(2.34)},
        {5.6f, 0, std::log10(5.6)},    {100.0f, 2, 0.0},            {9.99f, 0, std::log10(9.99)},
        {0.0f, 0, -1.0},               {-5.0f, 0, -1.0},            {nan, 0, -1.0},
        {infinity, 0, -1.0},           {FLT_MAX, 38, std::log10(3.4028235)},
        {FLT_TRUE_MIN, -45, std::log10(1.4012985)},
    };
    for (const Case &c : cases) {
        // Both outputs start at 99 so each case shows they are written, even for 0, negatives, NaN
        // and infinity, which give decade 0 and a mantissa logarithm of -1.
        int16_t e = 99;
        float m = 99.0f;
        decade_and_mantissa(c.x, &e, &m);
        EXPECT_EQ(e, c.decade) << "x = " << c.x;
        EXPECT_NEAR(m, c.mantissa_log, 1e-5) << "x = " << c.x;
    }
}

TEST(KorvenDisplay, AxisLabels)
{
    struct Case {
        float value;
        const char *label;
    };
    // Whole values end in a period, fractions drop the leading zero, zero prints as a lone period,
    // and values that do not fit, 1e7 and -1e6, fill the field with asterisks.
    const Case cases[] = {
        {0.0001f, ".0001"}, {0.001f, ".001"},   {0.01f, ".01"},         {0.1f, ".1"},
        {1.0f, "1."},       {10.0f, "10."},     {100.0f, "100."},       {1000.0f, "1000."},
        {2.5f, "2.5"},      {0.5f, ".5"},       {-0.5f, "-.5"},         {0.0f, "."},
        {1.0e6f, "1000000."}, {1.0e7f, "************"}, {-1.0e6f, "************"},
    };
    for (const Case &c : cases) {
        char label[AXIS_LABEL_SIZE + 1];
        // The buffer is filled with 'x' first, so any byte the formatter leaves unwritten fails
        // the padding check.
        memset(label, 'x', sizeof label);
        label[AXIS_LABEL_SIZE] = '\0';
        int16_t length = format_axis_label(label, c.value);
        EXPECT_EQ(std::string(label, static_cast<size_t>(length)), c.label) << c.value;
        EXPECT_EQ(std::string(label + length), std::string(AXIS_LABEL_SIZE - length, ' '))
            << "blank padding after " << c.label;
    }
}

}  // namespace
