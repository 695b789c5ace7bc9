// NESKAR's program-wide state: the settings record with its defaults, the
// input file's descriptor, the one structure buffer and the run's time of
// pick. Everything else lives for one run or one trace.
#include "neskar.h"
#include "vexil.h"

PickerSettings picker_settings;
int16_t input_fd;
SudsStructBuffer struct_buffer;
int32_t pick_timestamp;

void set_picker_defaults(void)
{
    PickerSettings &s = picker_settings;
    s.display_flag = 0;
    s.plot_mode = VEXIL_MODE_SCREEN;
    s.verticals_only = 1;
    s.input_path[0] = '\0';
    s.settle_time = 1.5f;
    s.high_pass = 2.0f;
    s.d_weight = 0.5f;
    s.short_term_avg = 0.1f;
    s.long_term_avg = 4.0f;
    s.trigger_ratio = 8.0f;
    s.detrigger_ratio = 2.0f;
    s.minimum_length = 0.4f;
    s.weighting_window = 2.0f;
    s.weight_0 = 20.0f;
    s.weight_1 = 15.0f;
    s.weight_2 = 10.0f;
    s.weight_3 = 5.0f;
    s.coda_ratio = 2.0f;
    s.coda_weight = 2;
    s.lta_hold = 1;
}
