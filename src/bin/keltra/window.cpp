// The common time window of KELTRA: the union or intersection of all
// traces, or a window set by /I, /J, /L or /M, printed as IST and LST.
#include <cstdio>

#include "keltra.h"

double window_ist = 0.0;
double window_lst = 0.0;

namespace {

// Earliest and latest starts and ends of all traces.
struct TraceExtremes {
    double earliest_start = WINDOW_UNSET;
    double latest_start = -WINDOW_UNSET;
    double earliest_end = WINDOW_UNSET;
    double latest_end = -WINDOW_UNSET;
};

TraceExtremes find_extremes(void)
{
    TraceExtremes extremes;
    for (int32_t i = 0; i < trim_trace_count; ++i) {
        const TrimTrace &trace = trim_traces[i];
        if (trace.timing.start < extremes.earliest_start)
            extremes.earliest_start = trace.timing.start;
        if (trace.timing.start > extremes.latest_start)
            extremes.latest_start = trace.timing.start;
        if (trace.end < extremes.earliest_end)
            extremes.earliest_end = trace.end;
        if (trace.end > extremes.latest_end)
            extremes.latest_end = trace.end;
    }
    return extremes;
}

// /M: IST on the first minute at or after the earliest start (the next one
// when seconds remain) that divides by the minutes setting, counted from the
// start of the hour and free to pass 59.
void minutes_window(double earliest_start, int16_t minutes)
{
    int16_t year, month, day, hour, minute;
    double second;
    epoch_to_date(earliest_start, &year, &month, &day, &hour, &minute, &second);
    int32_t window_minute = minute;
    if (second > 0.0)
        ++window_minute;
    while (window_minute % minutes != 0)
        ++window_minute;
    window_ist = date_to_epoch(year, month, day, hour, static_cast<int16_t>(window_minute), 0.0);
    window_lst = window_ist + 60.0 * minutes;
}

}  // namespace

bool compute_time_window(void)
{
    const TrimSettings &settings = trim_settings;
    TraceExtremes extremes = find_extremes();
    bool have_traces = trim_trace_count > 0;

    if (settings.minutes > 0) {
        if (!have_traces) {
            trim_error("\n\nERROR: No trace in input files to start the /M window!\n");
            return false;
        }
        minutes_window(extremes.earliest_start, settings.minutes);
    } else {
        if (settings.absolute_ist > -WINDOW_UNSET)
            window_ist = settings.absolute_ist;
        else if (settings.jump > -WINDOW_UNSET)
            window_ist = extremes.earliest_start + settings.jump;
        else if (settings.ist_seed == -WINDOW_UNSET)
            window_ist = extremes.earliest_start;
        else
            window_ist = extremes.latest_start;

        if (settings.length > -WINDOW_UNSET)
            window_lst = window_ist + settings.length;
        else if (settings.lst_seed == -WINDOW_UNSET)
            window_lst = extremes.earliest_end;
        else
            window_lst = extremes.latest_end;
    }
    printf("\n\nIST=%s\n", format_time(window_ist, settings.date_format));
    printf("LST=%s\n\n", format_time(window_lst, settings.date_format));
    fflush(stdout);
    return true;
}
