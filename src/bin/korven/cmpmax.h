// cmpmax: the peak response of a damped single-degree-of-freedom oscillator
// to a sampled base acceleration, by the exact solution for an acceleration
// that varies linearly between samples. Single precision throughout.
#pragma once
#include <cstdint>

// Drives the oscillator (natural circular frequency omega in rad/s, damping
// ratio h with 0 <= h < 1, sampling interval dt in seconds, at rest at the
// first sample) with the n base accelerations a[0..n-1] and stores the
// largest absolute relative displacement and relative velocity reached at
// the sample instants in *max_displacement and *max_velocity (both 0 for n
// below 2). No side effect.
void sdof_response_maxima(int32_t n, const float *a, float omega, float h, float dt,
                          float *max_displacement, float *max_velocity);
