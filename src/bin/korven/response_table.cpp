// The spectra table: one oscillator per damping and period, the value of the
// chosen spectrum type stored in response_table, the progress on one console
// line and ESC to stop.
#include <cstdio>

#include "cmpmax.h"
#include "keys.h"
#include "korven.h"

float response_table[MAX_PERIODS][MAX_DAMPINGS];

namespace {

// The single-precision float nearest to 2 pi.
constexpr float TWO_PI = 6.2831855f;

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

float spectrum_value(int16_t type, float omega, float sd, float sv)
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
    const float dt = static_cast<float>(1.0 / settings->sample_rate);
    const float total = static_cast<float>(num_dampings * num_periods);
    for (int16_t i = 0; i < num_dampings; ++i) {
        for (int16_t j = 0; j < num_periods; ++j) {
            int percent = static_cast<int>(static_cast<float>(num_periods * i + j) / total * 100.0f);
            printf("\rComputing response curves: %d%%", percent);
            fflush(stdout);
            if (escape_pressed())
                return 0;
            float omega = TWO_PI / period_values[j];
            float sd = 0.0f;
            float sv = 0.0f;
            sdof_response_maxima(n, waveform_format.samples, omega, damping_values[i], dt, &sd,
                                 &sv);
            response_table[j][i] = spectrum_value(type, omega, sd, sv);
        }
    }
    printf("\rComputing response curves: 100%%\n");
    fflush(stdout);
    return 1;
}
