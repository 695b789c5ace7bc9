// cmpmax: one oscillator's response maxima. The step from sample to sample
// is a fixed linear recurrence; its coefficients, with the only square root,
// exponential, sine and cosine, are formed once per call. Every named
// quantity is stored as a float, in the order the recurrence is written.
#include "cmpmax.h"

#include <cmath>

void sdof_response_maxima(int32_t n, const float *a, float omega, float h, float dt,
                          float *max_displacement, float *max_velocity)
{
    float peak_x = 0.0f;
    float peak_v = 0.0f;
    float x = 0.0f;
    float v = 0.0f;

    const float omega2 = omega * omega;
    const float omega3 = omega2 * omega;
    const float omega_d = std::sqrt(1.0f - h * h) * omega;
    const float k1 = (2.0f * h) / (omega3 * dt);
    const float k2 = 1.0f / omega2;
    const float h_omega = h * omega;
    const float k3 = 1.0f / omega_d;
    const float k4 = k3 * h_omega;
    const float e = std::exp(-(dt * h_omega));
    const float s = std::sin(dt * omega_d);
    const float c = std::cos(dt * omega_d);
    const float es = s * e;
    const float ec = c * e;
    const float b1 = ec * omega_d - es * h_omega;
    const float b2 = es * omega_d + ec * h_omega;
    const float k6 = 1.0f / dt;

    for (int32_t i = 1; i < n; ++i) {
        const float delta = a[i] - a[i - 1];
        const float p = delta * k2;
        const float q = a[i - 1] * k2;
        const float r = k1 * delta;
        const float step_s = p * k6;
        const float big_a = (q + x) - r;
        const float big_b = (k3 * v + big_a * k4) + step_s * k3;
        const float x_new = (((big_b * es + ec * big_a) + r) - q) - p;
        const float v_new = ((big_b * b1) - big_a * b2) - step_s;
        x = x_new;
        v = v_new;
        if (std::fabs(x) > peak_x)
            peak_x = std::fabs(x);
        if (std::fabs(v) > peak_v)
            peak_v = std::fabs(v);
    }
    *max_displacement = peak_x;
    *max_velocity = peak_v;
}
