// The run after start-up: plotting library, the station's trace, the spectra
// and their plot, then the header texts, the wait for ESC or the closed
// window (screen plots only) and the end of the plot.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "display.h"
#include "keys.h"
#include "korven.h"
#include "timeutil.h"
#include "vexil.h"

namespace {

constexpr int HEADER_TEXT_SIZE = 128;
constexpr int HEADER_TIME_LAYOUT = 4;  // month/day, the time kept to the minute

// Draws the program, date, station and file texts over the finished plot.
void draw_header_texts(const SpectraSettings *settings)
{
    char text[HEADER_TEXT_SIZE];
    vexil_color(7);
    vexil_line_type(0);

    snprintf(text, sizeof text, "KORVEN %s %.14s", KORVEN_VERSION,
             format_time(time_now(), static_cast<TimeFormat>(HEADER_TIME_LAYOUT)));
    vexil_text(0.01f, 0.01f, 0.075f, text, 0.0f, static_cast<int32_t>(strlen(text)));

    snprintf(text, sizeof text, "STATION: %s, SAMPLING PERIOD: %.4f", settings->station,
             static_cast<double>(1.0f / settings->sample_rate));
    vexil_text(0.08f, 3.7f, 0.15f, text, 90.0f, -static_cast<int32_t>(strlen(text)));

    snprintf(text, sizeof text, "%.127s", settings->input_path);
    vexil_text(0.3f, 3.7f, 0.15f, text, 90.0f, -static_cast<int32_t>(strlen(text)));
}

// Serves the window until ESC or until it is closed.
void wait_for_escape(void)
{
    for (;;) {
        int16_t event = vexil_wait_event(1);
        if (event == PLATFORM_KEY_ESC || event == VEXIL_EVENT_CLOSED)
            return;
    }
}

}  // namespace

int korven_run(SpectraSettings *settings)
{
    if (vexil_init(settings->ini_path) == 0)
        return 1;
    vexil_set_title("Korven");
    vexil_set_hardcopy(settings->hardcopy);

    if (read_station_waveform(settings) == 0)
        return 1;
    int16_t complete = compute_response_spectra(settings);
    free(waveform_format.samples);
    waveform_format.samples = nullptr;
    if (complete == 0)
        return 1;
    // A rate so high that no oscillator gave a finite value leaves nothing
    // to plot but a frame.
    if (response_table_has_finite_cell() == 0) {
        report_invalid_sample_rate(settings);
        return 1;
    }

    if (plot_response_spectra(response_table, period_values, num_periods, damping_values,
                              num_dampings, settings) == 0)
        return 1;
    draw_header_texts(settings);
    if (settings->plot_mode == VEXIL_MODE_SCREEN ||
        settings->plot_mode == VEXIL_MODE_SCREEN_AND_FILE)
        wait_for_escape();
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    // A plot that could not be printed or queued is a failed run; the
    // plotting library has said why.
    return vexil_plot_outcome() == 1 ? 0 : 1;
}
