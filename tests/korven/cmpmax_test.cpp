// The oscillator against closed forms: an impulse drives an undamped
// oscillator to the pseudo-velocity I*dt*sinc^2(pi*dt/T) (exact for the
// triangle that linear interpolation makes of one sample, reached at a
// sample instant when T is a multiple of four sampling intervals), and a
// harmonic base motion at resonance builds up to A/(2h). Oscillators run
// side by side give each the bits it gets alone.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "cmpmax.h"

namespace {

constexpr double PI = 3.14159265358979323846;

struct Maxima {
    double displacement;
    double velocity;
};

// One oscillator on its own.
Maxima run(const std::vector<float> &a, double omega, double h, double dt)
{
    SdofOscillator oscillator{omega, h, -1.0, -1.0};
    sdof_response_maxima(static_cast<int32_t>(a.size()), a.data(), dt, &oscillator, 1);
    return {oscillator.max_displacement, oscillator.max_velocity};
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
        double omega = 2.0 * PI / c.period;
        Maxima m = run(a, omega, 0.0, dt);
        double pseudo_velocity = m.displacement * omega;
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
        Maxima m = run(a, omega, c.damping, dt);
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
        Maxima m = run(trace, 2.0 * PI / 0.5, 0.05, 0.01);
        EXPECT_EQ(m.displacement, 0.0) << trace.size() << " samples";
        EXPECT_EQ(m.velocity, 0.0) << trace.size() << " samples";
    }
}

TEST(KorvenCmpmax, GroupsGiveEachOscillatorItsResultAloneBitForBit)
{
    // A rough trace with a large offset, so long periods subtract big terms.
    std::vector<float> a(3000);
    uint32_t seed = 12345u;
    for (size_t i = 0; i < a.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        a[i] = static_cast<float>(static_cast<int32_t>(seed >> 8) % 200001 - 100000) +
               static_cast<float>(40000.0 * std::sin(0.013 * static_cast<double>(i)));
    }
    const double dt = 0.01;
    std::vector<SdofOscillator> all;
    for (double h : {0.0, 0.025, 0.5})
        for (double period : {0.04, 0.1, 0.37, 1.0, 7.5, 30.0})
            all.push_back({2.0 * PI / period, h, 0.0, 0.0});
    all.pop_back();  // 17 oscillators: no group size divides them

    std::vector<SdofOscillator> alone = all;
    for (SdofOscillator &o : alone)
        sdof_response_maxima(static_cast<int32_t>(a.size()), a.data(), dt, &o, 1);

    for (int size = 1; size <= SDOF_GROUP_SIZE; ++size) {
        for (bool reversed : {false, true}) {
            std::vector<SdofOscillator> grouped = all;
            if (reversed)
                std::reverse(grouped.begin(), grouped.end());
            for (size_t first = 0; first < grouped.size(); first += size) {
                int count = static_cast<int>(std::min<size_t>(size, grouped.size() - first));
                sdof_response_maxima(static_cast<int32_t>(a.size()), a.data(), dt,
                                     &grouped[first], count);
            }
            if (reversed)
                std::reverse(grouped.begin(), grouped.end());
            for (size_t k = 0; k < all.size(); ++k) {
                EXPECT_GT(alone[k].max_displacement, 0.0);
                EXPECT_EQ(0, std::memcmp(&grouped[k], &alone[k], sizeof(SdofOscillator)))
                    << "group size " << size << ", oscillator " << k
                    << (reversed ? " reversed" : "");
            }
        }
    }
}

// An infinite acceleration (a trace differentiated at an absurd rate) makes
// the response NaN from that sample on: its maximum is NaN, not the 0 it had
// reached at rest before.
TEST(KorvenCmpmax, AResponseThatIsNoNumberHasNoMaximum)
{
    std::vector<float> a(100, 0.0f);
    a[40] = INFINITY;
    a[41] = -INFINITY;
    for (double period : {0.1, 1.0, 10.0}) {
        Maxima m = run(a, 2.0 * PI / period, 0.05, 0.01);
        EXPECT_TRUE(std::isnan(m.displacement)) << "T = " << period;
        EXPECT_TRUE(std::isnan(m.velocity)) << "T = " << period;
    }
    // A finite trace still gives finite maxima, the same as before.
    a[40] = 1.0f;
    a[41] = 0.0f;
    Maxima m = run(a, 2.0 * PI, 0.05, 0.01);
    EXPECT_TRUE(std::isfinite(m.displacement) && m.displacement > 0.0);
}

}  // namespace
