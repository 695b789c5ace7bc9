// Whole samples between two epoch times: whole offsets count whole although
// the times never subtract exactly, true fractions of a sample stay fractions,
// and the margin grows with the rounding of the times at high rates.
#include <gtest/gtest.h>

#include <cmath>

#include "sample_grid.h"

namespace {

// 2003-06-16 10:00:00 and 2024-03-05 07:00:00.1234, as the tests' fixtures use.
constexpr double T2003 = 1055757600.0;
constexpr double T2024 = 1709622000.1234;

TEST(SamplesBetween, WholeOffsetsCountWholeAndFractionsStay)
{
    struct Case { double rate; double from; double to; double samples; bool on_grid; } cases[] = {
        {100.0, T2003, T2003 + 0.01, 1.0, true},            // 0.0099999... as computed
        {100.0, T2003 + 0.01, T2003, -1.0, true},
        {100.0, T2003, T2003 + 59.99 + 0.01, 6000.0, true},
        {100.0, T2003, T2003 + 0.0037, 0.37, false},
        {0.1, T2003, T2003 + 4.0, 0.4, false},
        {10.0, T2003, T2003 + 0.1 * 2.998, 2.998, false},   // 0.002 short is a fraction
        {10000.0, T2024, T2024 + 4321 / 10000.0, 4321.0, true},
        {100000.0, T2024, T2024 + 4999 / 100000.0, 4999.0, true},
        {100000.0, T2024, T2024 + 7.5 / 100000.0, 7.5, false},
    };
    for (const Case &c : cases) {
        bool on_grid = !c.on_grid;
        double samples = samples_between(c.rate, c.from, c.to, &on_grid);
        EXPECT_EQ(on_grid, c.on_grid) << c.rate << " sps, " << c.samples << " samples";
        if (c.on_grid)
            EXPECT_EQ(samples, c.samples);
        else  // as exact as the times are
            EXPECT_NEAR(samples, c.samples, whole_sample_margin(c.rate, c.from, c.to));
    }
}

TEST(SamplesBetween, MarginNeverBelowAThousandthOfASample)
{
    EXPECT_EQ(whole_sample_margin(1.0, 0.0, 0.0), WHOLE_SAMPLE_MARGIN);
    EXPECT_EQ(whole_sample_margin(100.0, T2003, T2003 + 60.0), WHOLE_SAMPLE_MARGIN);
    // At 100 kHz four units in the last place of a 2024 time exceed it.
    double unit = std::nextafter(T2024, INFINITY) - T2024;
    EXPECT_EQ(whole_sample_margin(100000.0, T2024, -1.0), 4.0 * unit * 100000.0);
    EXPECT_GT(whole_sample_margin(100000.0, T2024, -1.0), WHOLE_SAMPLE_MARGIN);
}

TEST(SamplesBetween, TimesThatAreNotFiniteAreNoWholeNumber)
{
    bool on_grid = true;
    EXPECT_FALSE(std::isfinite(samples_between(100.0, T2003, NAN, &on_grid)));
    EXPECT_FALSE(on_grid);
}

}  // namespace
