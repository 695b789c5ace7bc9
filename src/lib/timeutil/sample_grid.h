// Whole samples between two epoch times: the offset of one time from another
// in samples of a given rate, taken as a whole number when it lies within the
// rounding that epoch-sized times carry. KELTRA's window edges and FELDRIN's
// gaps share it, so that both count a one-sample step as one sample.
#pragma once

// A sample count within this many samples of a whole number is that whole
// number at any rate: far below any real timing precision, far above the
// rounding of the times at common rates.
constexpr double WHOLE_SAMPLE_MARGIN = 1e-3;

// The margin, in samples, within which the offset between time_a and
// time_b at rate (samples per second, above 0) counts as whole: the rounding
// of the two times (a few units in the last place of the larger), which at
// high rates outgrows WHOLE_SAMPLE_MARGIN, and never less than that.
double whole_sample_margin(double rate, double time_a, double time_b);

// Samples at rate from time from to time to (positive when to is later).
// When they lie within whole_sample_margin of a whole number, returns that
// whole number and sets *on_grid; else returns the fraction as computed and
// clears *on_grid. Not finite when the times or the rate are not.
double samples_between(double rate, double from, double to, bool *on_grid);
