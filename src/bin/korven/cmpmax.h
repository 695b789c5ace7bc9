// cmpmax: the peak response of damped single-degree-of-freedom oscillators
// to a sampled base acceleration, by the exact solution for an acceleration
// that varies linearly between samples. Double precision throughout: at long
// periods the step subtracts terms far larger than the response.
#pragma once
#include <cstdint>

// Oscillators driven side by side in one pass over the trace, so the
// processor overlaps their dependency chains.
constexpr int SDOF_GROUP_SIZE = 8;

// One oscillator: its constants in, its maxima out.
struct SdofOscillator {
    double omega;             // natural circular frequency, rad/s
    double damping;           // ratio to critical damping, 0 <= h < 1
    double max_displacement;  // largest |relative displacement| reached
    double max_velocity;      // largest |relative velocity| reached
};

// Drives count oscillators (1 to SDOF_GROUP_SIZE; each at rest at the
// first sample; sampling interval dt in seconds) with the n base
// accelerations a[0..n-1] and stores in each the largest absolute relative
// displacement and relative velocity reached at the sample instants (both 0
// for n below 2). A response that is no longer a number (an infinite
// acceleration, or steps beyond the double range) has no maximum: the
// maximum is then NaN. Each oscillator's result depends on its own constants
// alone, bit for bit, whatever the others in the group. No side effect.
void sdof_response_maxima(int32_t n, const float *a, double dt, SdofOscillator *oscillators,
                          int count);
