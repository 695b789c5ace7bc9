// QUENTAL's conversion: finds the printout's header, reads the event line
// that follows it and appends it to the SUDS file as an Origin. Fields whose
// columns hold no number keep the Origin's no-value defaults.
#include <cstdio>

#include "console_printf.h"
#include "prt_printout.h"
#include "quental.h"
#include "suds.h"
#include "suds_guard.h"
#include "textio.h"
#include "time_calendar.h"

namespace {

enum { MAGNITUDE_TYPE_CODED = 1 };

// platform_read_line_fixed's result for a read error.
constexpr long READ_LINE_ERROR = -2;

// Takes the Origin's defaults into the event, so that prt_read_event leaves
// them wherever a column holds no number.
PrtEvent event_from_defaults(const SudsStructBuffer &origin)
{
    const uint8_t *body = origin.body;
    PrtEvent event = {};
    event.latitude = suds_load_double(body + SUDS_ORIGIN_LATITUDE);
    event.longitude = suds_load_double(body + SUDS_ORIGIN_LONGITUDE);
    event.depth = suds_load_float(body + SUDS_ORIGIN_DEPTH);
    event.magnitude = suds_load_float(body + SUDS_ORIGIN_MAGNITUDE);
    event.stations = suds_load_int16(body + SUDS_ORIGIN_STATIONS);
    event.gap = suds_load_int16(body + SUDS_ORIGIN_GAP);
    event.rms = suds_load_float(body + SUDS_ORIGIN_RMS);
    event.horizontal_error = suds_load_float(body + SUDS_ORIGIN_HORIZONTAL_ERROR);
    event.depth_error = suds_load_float(body + SUDS_ORIGIN_DEPTH_ERROR);
    return event;
}

// The origin time of the event line, or false after printing why: every
// date and time column must hold a number and name a real moment. Month 0
// is refused here: date_to_epoch would take the day as a day of the year.
bool origin_time(const PrtEvent &event, bool time_read, EpochTime *time)
{
    if (!time_read || event.month < 1 || event.month > 12 || event.hour < 0 ||
        event.hour > 23 || event.minute < 0 || event.minute > 59 ||
        !(event.seconds >= 0.0f && event.seconds < 61.0f)) {
        console_printf("\nERROR: bad date or time in: %s\n", quental_paths.printout);
        return false;
    }
    suds_message[0] = '\0';
    *time = date_to_epoch(static_cast<int16_t>(event.year), static_cast<int16_t>(event.month),
                          static_cast<int16_t>(event.day), static_cast<int16_t>(event.hour),
                          static_cast<int16_t>(event.minute), event.seconds);
    if (*time == 0.0 && suds_message[0] != '\0') {
        console_printf("\n%s\n", suds_error_text());
        return false;
    }
    return true;
}

// Fills the Origin from the event line. Returns false after printing why.
bool fill_origin(SudsStructBuffer *origin, const char *event_line, PrtHemispheres hemispheres)
{
    PrtEvent event = event_from_defaults(*origin);
    bool time_read = prt_read_event(event_line, hemispheres, &event);
    EpochTime time;
    if (!origin_time(event, time_read, &time))
        return false;

    uint8_t *body = origin->body;
    body[SUDS_ORIGIN_PROGRAM] = 'h';
    suds_store_double(body + SUDS_ORIGIN_TIME, time);
    suds_store_double(body + SUDS_ORIGIN_LATITUDE, event.latitude);
    suds_store_double(body + SUDS_ORIGIN_LONGITUDE, event.longitude);
    suds_store_float(body + SUDS_ORIGIN_DEPTH, event.depth);
    suds_store_float(body + SUDS_ORIGIN_MAGNITUDE, event.magnitude);
    suds_store_float(body + SUDS_ORIGIN_RMS, event.rms);
    suds_store_float(body + SUDS_ORIGIN_HORIZONTAL_ERROR, event.horizontal_error);
    suds_store_float(body + SUDS_ORIGIN_DEPTH_ERROR, event.depth_error);
    suds_store_int16(body + SUDS_ORIGIN_STATIONS, static_cast<int16_t>(event.stations));
    suds_store_int16(body + SUDS_ORIGIN_GAP, static_cast<int16_t>(event.gap));
    suds_store_int16(body + SUDS_ORIGIN_MAGNITUDE_TYPE, MAGNITUDE_TYPE_CODED);
    suds_store_int32(body + SUDS_ORIGIN_SOLUTION_DATE, static_cast<int32_t>(time_now()));
    return true;
}

// Reports a printout that holds no event line after a header, so that it
// is not taken for a success. Returns 0.
int report_no_event(void)
{
    console_printf("\nERROR: No valid event in printout: %s\n", quental_paths.printout);
    return 0;
}

// Reads up to the header and the event line after it and appends the
// Origin. Returns 1, or 0 after printing why; a read error is reported by
// the caller (1 is returned for it).
int append_first_event(FILE *printout, int16_t descriptor)
{
    char line[PRT_LINE_MAX + 1];
    bool cut;
    long length;
    do
        length = platform_read_line_fixed(printout, line, sizeof line, &cut);
    while (length >= 0 && !prt_is_header_line(line));
    if (length == READ_LINE_ERROR)
        return 1;
    if (length < 0)
        return report_no_event();  // no header
    PrtHemispheres hemispheres = prt_read_hemispheres(line);
    length = platform_read_line_fixed(printout, line, sizeof line, &cut);
    if (length == READ_LINE_ERROR)
        return 1;
    if (length < 0)
        return report_no_event();  // the header was the last line

    SudsStructBuffer origin;
    origin.type = SudsType::Origin;
    suds_init_struct(&origin);
    if (!fill_origin(&origin, line, hemispheres))
        return 0;
    if (!suds_write_struct(descriptor, &origin)) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    return 1;
}

}  // namespace

int convert_prt_origin(void)
{
    // Held against other runs from before the file is read to after the
    // Origin is written, so that appends of runs side by side never mix.
    SudsGuard guard;
    if (!suds_guard_hold(&guard, quental_paths.suds)) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    int16_t descriptor = suds_guard_open(&guard, SUDS_MODE_APPEND);
    if (descriptor == 0) {
        console_printf("\n%s\n", suds_error_text());
        suds_guard_release(&guard);
        return 0;
    }
    // Not a SUDS file, or one ending in a fragment: an Origin added after it
    // could not be read, so the file is left as it is.
    if (!suds_guard_check_whole(&guard, descriptor)) {
        console_printf("\n%s\n", suds_error_text());
        suds_close(descriptor);
        suds_guard_release(&guard);
        return 0;
    }
    FILE *printout = fopen(quental_paths.printout, "r");
    if (printout == nullptr) {
        console_printf("\nERROR: unable to open: %s\n", quental_paths.printout);
        suds_close(descriptor);
        suds_guard_release(&guard);
        return 0;
    }

    int converted = append_first_event(printout, descriptor);
    if (converted && ferror(printout)) {
        console_printf("ERROR: Read error on file: %s\n", quental_paths.printout);
        converted = 0;
    }
    if (!suds_close(descriptor) && converted) {
        console_printf("\n%s\n", suds_error_text());
        converted = 0;
    }
    fclose(printout);
    // A failed run leaves no part of an Origin behind.
    if (!converted && !suds_guard_restore(&guard))
        console_printf("\n%s\n", suds_error_text());
    suds_guard_release(&guard);
    return converted;
}
