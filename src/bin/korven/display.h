// display: the log-log response spectra plot, with its two helpers for
// decades and decade labels. The plot is begun here; the caller adds the
// header texts and ends it.
#pragma once
#include <cstdint>

#include "korven.h"

constexpr int32_t AXIS_LABEL_SIZE = 32;

// Splits x into its decade *e and the base-10 logarithm *m of its mantissa,
// x = 10^e * 10^m with 0 <= m < 1. For x <= 0, and for a value that is not
// finite, *e = 0 and *m = -1.
void decade_and_mantissa(float x, int16_t *e, float *m);

// Writes the decade label of value into label (AXIS_LABEL_SIZE characters,
// blank-padded, not terminated): fixed point with 4 decimals, no digit
// before the point below 1, trailing zeros dropped (.01, 1., 100.); 12
// asterisks when it needs more than 12 characters. Returns its length.
int16_t format_axis_label(char *label, float value);

// Begins a plot in settings->plot_mode and draws the table (rows: periods,
// columns: dampings) as one log-log curve per damping, with frame, ticks,
// labels, titles, legend and the grey marker at ten sampling intervals.
// Cells that a logarithmic axis cannot show (0 or below, not finite) are
// left out of the range and the curve. Returns 1, or 0 when the plot could
// not begin (nothing drawn).
int16_t plot_response_spectra(float table[][MAX_DAMPINGS], const float *periods,
                              int16_t period_count, const float *dampings,
                              int16_t damping_count, const SpectraSettings *settings);
