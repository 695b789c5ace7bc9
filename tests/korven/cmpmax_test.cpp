// The oscillator against closed forms: an impulse drives an undamped
// oscillator to the pseudo-velocity I*dt*sinc^2(pi*dt/T) (exact for the
// triangle that linear interpolation makes of one sample, reached at a
// sample instant when T is a multiple of four sampling intervals), and a
// harmonic base motion at resonance builds up to A/(2h).
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "cmpmax.h"

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr float TWO_PI_FLOAT = 6.2831855f;

struct Maxima {
    float displacement;
    float velocity;
};

Maxima run(const std::vector<float> &a, float omega, float h, float dt)
{
    Maxima result{-1.0f, -1.0f};
    sdof_response_maxima(static_cast<int32_t>(a.size()), a.data(), omega, h, dt,
                         &result.displacement, &result.velocity);
    return result;
}

TEST(KorvenCmpmax, ImpulseGivesSincSquaredPseudoVelocity)
{
    const float dt = 0.01f;
    const double impulse = 10000.0;
    std::vector<float> a(2000, 0.0f);
    a[500] = static_cast<float>(impulse);
    struct Case {
        float period;
        double quoted;  // the value worked out by hand, 0 where none was
    };
    const Case cases[] = {{0.04f, 81.057}, {0.08f, 0.0}, {0.2f, 0.0},
                          {0.4f, 0.0},     {1.0f, 99.967}, {2.0f, 0.0}};
    for (const Case &c : cases) {
        double x = PI * dt / c.period;
        double expected = impulse * dt * std::pow(std::sin(x) / x, 2);
        float omega = TWO_PI_FLOAT / c.period;
        Maxima m = run(a, omega, 0.0f, dt);
        double pseudo_velocity = static_cast<double>(m.displacement) * omega;
        EXPECT_NEAR(pseudo_velocity, expected, 2e-4 * expected) << "T = " << c.period;
        if (c.quoted > 0.0) {
            EXPECT_NEAR(pseudo_velocity, c.quoted, 0.001) << "T = " << c.period;
        }
    }
}

TEST(KorvenCmpmax, HarmonicBaseMotionAtResonanceApproachesAOverTwoH)
{
    struct Case {
        float period, damping;
    };
    const Case cases[] = {{1.0f, 0.05f}, {0.5f, 0.10f}, {2.0f, 0.25f}};
    const float dt = 0.01f;
    const double amplitude = 3.0;  // base displacement amplitude
    for (const Case &c : cases) {
        double omega = 2.0 * PI / c.period;
        // Long enough for the build-up (time constant 1/(h*omega)) to finish.
        std::vector<float> a(static_cast<size_t>(40.0 / (c.damping * omega) / dt));
        for (size_t i = 0; i < a.size(); ++i)
            a[i] = static_cast<float>(amplitude * omega * omega * std::sin(omega * i * dt));
        Maxima m = run(a, TWO_PI_FLOAT / c.period, c.damping, dt);
        double expected = amplitude / (2.0 * c.damping);
        EXPECT_NEAR(m.displacement, expected, 0.005 * expected) << "T = " << c.period;
        EXPECT_LE(m.displacement, expected * 1.001) << "T = " << c.period;
        EXPECT_NEAR(m.velocity, expected * omega, 0.006 * expected * omega)
            << "T = " << c.period;
    }
}

TEST(KorvenCmpmax, NoMotionGivesZeroMaxima)
{
    const std::vector<std::vector<float>> traces = {{}, {5000.0f}, std::vector<float>(300, 0.0f)};
    for (const std::vector<float> &trace : traces) {
        Maxima m = run(trace, TWO_PI_FLOAT / 0.5f, 0.05f, 0.01f);
        EXPECT_EQ(m.displacement, 0.0f) << trace.size() << " samples";
        EXPECT_EQ(m.velocity, 0.0f) << trace.size() << " samples";
    }
}

}  // namespace
