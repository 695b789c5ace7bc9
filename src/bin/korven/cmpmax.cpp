// cmpmax: the response maxima of a group of oscillators. The step from
// sample to sample is a fixed linear recurrence; its coefficients, with the
// only square root, exponential, sine and cosine, are formed once per
// oscillator. Every lane of the group runs the same operations in the same
// order, so grouping never changes a result.
#include "cmpmax.h"

#include <cmath>

namespace {

// The coefficients of one oscillator's step, one lane each.
struct StepCoefficients {
    double k1[SDOF_GROUP_SIZE];  // 2h / (w^3 dt)
    double k2[SDOF_GROUP_SIZE];  // 1 / w^2
    double k3[SDOF_GROUP_SIZE];  // 1 / wd
    double k4[SDOF_GROUP_SIZE];  // h w / wd
    double es[SDOF_GROUP_SIZE];  // exp(-h w dt) sin(wd dt)
    double ec[SDOF_GROUP_SIZE];  // exp(-h w dt) cos(wd dt)
    double b1[SDOF_GROUP_SIZE];  // EC wd - ES h w
    double b2[SDOF_GROUP_SIZE];  // ES wd + EC h w
};

void set_lane(StepCoefficients *c, int lane, double omega, double h, double dt)
{
    const double omega2 = omega * omega;
    const double omega3 = omega2 * omega;
    const double omega_d = std::sqrt(1.0 - h * h) * omega;
    const double h_omega = h * omega;
    const double e = std::exp(-(dt * h_omega));
    const double s = std::sin(dt * omega_d);
    const double cosine = std::cos(dt * omega_d);
    c->k1[lane] = (2.0 * h) / (omega3 * dt);
    c->k2[lane] = 1.0 / omega2;
    c->k3[lane] = 1.0 / omega_d;
    c->k4[lane] = c->k3[lane] * h_omega;
    c->es[lane] = s * e;
    c->ec[lane] = cosine * e;
    c->b1[lane] = c->ec[lane] * omega_d - c->es[lane] * h_omega;
    c->b2[lane] = c->es[lane] * omega_d + c->ec[lane] * h_omega;
}

}  // namespace

void sdof_response_maxima(int32_t n, const float *a, double dt, SdofOscillator *oscillators,
                          int count)
{
    // Lanes past count repeat the first oscillator and are not reported.
    StepCoefficients c;
    for (int lane = 0; lane < SDOF_GROUP_SIZE; ++lane) {
        const SdofOscillator &o = oscillators[lane < count ? lane : 0];
        set_lane(&c, lane, o.omega, o.damping, dt);
    }
    const double k6 = 1.0 / dt;

    double x[SDOF_GROUP_SIZE] = {};
    double v[SDOF_GROUP_SIZE] = {};
    double peak_x[SDOF_GROUP_SIZE] = {};
    double peak_v[SDOF_GROUP_SIZE] = {};
    for (int32_t i = 1; i < n; ++i) {
        const double previous = a[i - 1];
        const double delta = a[i] - previous;
        for (int lane = 0; lane < SDOF_GROUP_SIZE; ++lane) {
            const double p = delta * c.k2[lane];
            const double q = previous * c.k2[lane];
            const double r = c.k1[lane] * delta;
            const double step_s = p * k6;
            const double big_a = (q + x[lane]) - r;
            const double big_b = (c.k3[lane] * v[lane] + big_a * c.k4[lane]) + step_s * c.k3[lane];
            x[lane] = (((big_b * c.es[lane] + c.ec[lane] * big_a) + r) - q) - p;
            v[lane] = ((big_b * c.b1[lane]) - big_a * c.b2[lane]) - step_s;
            const double abs_x = std::fabs(x[lane]);
            const double abs_v = std::fabs(v[lane]);
            // Written so that a NaN response becomes the maximum, never
            // passed over as if the oscillator had stayed at rest.
            peak_x[lane] = !(abs_x <= peak_x[lane]) ? abs_x : peak_x[lane];
            peak_v[lane] = !(abs_v <= peak_v[lane]) ? abs_v : peak_v[lane];
        }
    }
    for (int lane = 0; lane < count; ++lane) {
        oscillators[lane].max_displacement = peak_x[lane];
        oscillators[lane].max_velocity = peak_v[lane];
    }
}
