// Whole samples between two epoch times: epoch-sized times never subtract
// exactly, so a trace one sample late would otherwise come out 0.99999
// samples late and lose its pad or its place.
#include "sample_grid.h"

#include <cmath>

namespace {

// Units in the last place that the times of an edge may be off by: each of
// the two went through a few roundings (stored start, corrections, start
// plus duration).
constexpr double TIME_ROUNDING_UNITS = 4.0;

}  // namespace

double whole_sample_margin(double rate, double time_a, double time_b)
{
    double larger = std::fmax(std::fabs(time_a), std::fabs(time_b));
    double unit = std::nextafter(larger, INFINITY) - larger;
    double rounding = TIME_ROUNDING_UNITS * unit * rate;
    return rounding > WHOLE_SAMPLE_MARGIN ? rounding : WHOLE_SAMPLE_MARGIN;
}

double samples_between(double rate, double from, double to, bool *on_grid)
{
    double samples = rate * (to - from);
    double whole = std::round(samples);
    *on_grid = std::fabs(samples - whole) < whole_sample_margin(rate, from, to);
    return *on_grid ? whole : samples;
}
