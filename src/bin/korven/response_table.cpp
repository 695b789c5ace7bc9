// The spectra table: one oscillator per damping and period, the value of the
// chosen spectrum type stored in response_table, the progress on one console
// line and ESC to stop. The oscillators run a group at a time; each one's
// progress line and key poll come just before its group's pass.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "cmpmax.h"
#include "keys.h"
#include "korven.h"

float response_table[MAX_PERIODS][MAX_DAMPINGS];

namespace {

constexpr double TWO_PI = 6.283185307179586;

const char *const spectrum_lines[] = {
    "Relative displacement response.\n",
    "Relative velocity response.\n",
    "Pseudo-velocity response.\n",
    "Pseudo-acceleration response.\n",
};

// Reads a waiting console key, if any. Returns true when it was ESC; any
// other key (with the second code of an extended key) is dropped.
bool escape_pressed(void)
{
    if (!platform_key_waiting())
        return false;
    int key = platform_read_key();
    if (key == 0)
        platform_read_key();
    return key == PLATFORM_KEY_ESC;
}

double spectrum_value(int16_t type, double omega, double sd, double sv)
{
    switch (type) {
    case SPECTRUM_RELATIVE_DISPLACEMENT:
        return sd;
    case SPECTRUM_RELATIVE_VELOCITY:
        return sv;
    case SPECTRUM_PSEUDO_ACCELERATION:
        return (omega * omega) * sd;
    default:
        return sd * omega;
    }
}

}  // namespace

int16_t compute_response_spectra(const SpectraSettings *settings)
{
    int16_t type = settings->spectrum_type;
    if (type < SPECTRUM_RELATIVE_DISPLACEMENT || type > SPECTRUM_PSEUDO_ACCELERATION)
        type = DEFAULT_SPECTRUM_TYPE;
    fputs(spectrum_lines[type], stdout);
    printf("%d damping values range from %f to %f.\n", num_dampings,
           static_cast<double>(damping_values[0]),
           static_cast<double>(damping_values[num_dampings - 1]));
    printf("%d period values range from %f to %f seconds.\n\n", num_periods,
           static_cast<double>(period_values[0]),
           static_cast<double>(period_values[num_periods - 1]));

    const int32_t n = settings->num_samples;
    const double dt = 1.0 / settings->sample_rate;
    const int32_t pairs = num_dampings * num_periods;
    const float total = static_cast<float>(pairs);
    // Pair k is damping k / num_periods and period k % num_periods.
    for (int32_t first = 0; first < pairs; first += SDOF_GROUP_SIZE) {
        SdofOscillator group[SDOF_GROUP_SIZE];
        const int count = static_cast<int>(std::min<int32_t>(SDOF_GROUP_SIZE, pairs - first));
        for (int k = 0; k < count; ++k) {
            const int32_t pair = first + k;
            int percent = static_cast<int>(static_cast<float>(pair) / total * 100.0f);
            printf("\rComputing response curves: %d%%", percent);
            fflush(stdout);
            if (escape_pressed())
                return 0;
            group[k].omega = TWO_PI / period_values[pair % num_periods];
            group[k].damping = damping_values[pair / num_periods];
        }
        sdof_response_maxima(n, waveform_format.samples, dt, group, count);
        for (int k = 0; k < count; ++k) {
            const int32_t pair = first + k;
            // The table keeps singles (IEEE rounding, infinity past their range).
            response_table[pair % num_periods][pair / num_periods] = static_cast<float>(
                spectrum_value(type, group[k].omega, group[k].max_displacement,
                               group[k].max_velocity));
        }
    }
    printf("\rComputing response curves: 100%%\n");
    fflush(stdout);
    return 1;
}

int16_t response_table_has_finite_cell(void)
{
    for (int16_t j = 0; j < num_periods; ++j)
        for (int16_t i = 0; i < num_dampings; ++i)
            if (std::isfinite(response_table[j][i]))
                return 1;
    return 0;
}
