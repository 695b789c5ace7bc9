// BANTREL's conversion: gather the picks per station, name the output after
// the earliest P arrival when /H or /M asked for it, then write one phase
// line per station in order of their first pick.
#include <cstdlib>
#include <cstring>

#include "bantrel.h"
#include "console_printf.h"
#include "textio.h"
#include "timeutil.h"

BantrelState bantrel;

namespace {

// Search start of the earliest P arrival: later than any real time.
constexpr EpochTime NO_ARRIVAL = 1e30;

// Returns the entry with the earliest P arrival, or none when no entry
// holds a P pick.
const PhaseIndexEntry *earliest_p_entry(const PhaseIndexEntry *entries, int32_t count)
{
    const PhaseIndexEntry *earliest = nullptr;
    EpochTime earliest_time = NO_ARRIVAL;
    for (int32_t i = 0; i < count; i++) {
        const uint8_t *p_slot = entries[i].p_slot;
        EpochTime arrival = suds_load_double(p_slot + SUDS_FEATURE_PHASE_TIME);
        if (suds_load_int16(p_slot + SUDS_FEATURE_PHASE) == SUDS_PHASE_P &&
            arrival < earliest_time) {
            earliest_time = arrival;
            earliest = &entries[i];
        }
    }
    return earliest;
}

// Names the output HHHHHHHH.STN (/H) or MMDDHHMM.STN (/M) after the earliest
// P arrival, in the input's directory. Without a P arrival the default name
// stays, with a warning. Returns false after printing that the name does
// not fit.
bool name_after_earliest_p(const PhaseIndexEntry *entries, int32_t count)
{
    const PhaseIndexEntry *earliest = earliest_p_entry(entries, count);
    if (earliest == nullptr) {
        console_printf("\nWARNING: no P arrival to name the output after, writing: %s\n",
                       bantrel.output_path);
        return true;
    }
    EpochTime arrival = suds_load_double(earliest->p_slot + SUDS_FEATURE_PHASE_TIME);
    char time_text[FORMAT_BUFFER_SIZE];
    if (bantrel.naming_mode == NAMING_HEX_TIME)
        snprintf(time_text, sizeof time_text, "%s", format_time(arrival, 9));
    else
        snprintf(time_text, sizeof time_text, "%.8s", format_time(arrival, 1) + 2);
    char station[SUDS_STATID_STATION_LENGTH];
    snprintf(station, sizeof station, "%.3s",
             reinterpret_cast<const char *>(earliest->key + SUDS_STATID_STATION));
    platform_clean_name(time_text);
    platform_clean_name(station);

    const char *last_slash = strrchr(bantrel.input_path, '/');
    int directory_length = last_slash == nullptr ? 0 : static_cast<int>(last_slash + 1 -
                                                                          bantrel.input_path);
    int written = snprintf(bantrel.output_path, sizeof bantrel.output_path, "%.*s%s.%s",
                           directory_length, bantrel.input_path, time_text, station);
    if (written < 0 || static_cast<size_t>(written) >= sizeof bantrel.output_path) {
        console_printf("\nERROR: unable to open: %s.%s\n", time_text, station);
        return false;
    }
    return true;
}

// Creates the output, unless it is the input itself under another name or
// mode, and writes every entry's line. Returns false after a printed
// failure.
bool write_lines(const PhaseIndexEntry *entries, int32_t count)
{
    if (strcmp(bantrel.output_path, bantrel.input_path) == 0 ||
        platform_same_file(bantrel.output_path, bantrel.input_path)) {
        console_printf("\n");
        console_printf(PLATFORM_SAME_FILE_MESSAGE, bantrel.output_path);
        console_printf("\n");
        return false;
    }
    bantrel.output = fopen(bantrel.output_path, "w");
    if (bantrel.output == nullptr) {
        console_printf("\nERROR: unable to open: %s\n", bantrel.output_path);
        return false;
    }
    console_printf("Writing phase list:  %s\n", bantrel.output_path);
    bool written = true;
    for (int32_t i = 0; i < count && written; i++)
        written = write_phase_line(&entries[i]);
    if (platform_close(bantrel.output) != 0 && written) {
        console_printf("\nERROR: write error to: %s\n", bantrel.output_path);
        written = false;
    }
    bantrel.output = nullptr;
    return written;
}

}  // namespace

bool write_phase_list(void)
{
    bantrel.input_fd = suds_open(bantrel.input_path, SUDS_MODE_READ);
    if (bantrel.input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        return false;
    }
    PhaseIndexEntry *entries = nullptr;
    int32_t count = build_phase_index(&entries);
    bool converted = count > 0;
    if (!converted)
        console_printf("\nERROR: input file contains no phase arrival data: %s\n",
                       bantrel.input_path);
    if (converted && (bantrel.naming_mode == NAMING_HEX_TIME ||
                      bantrel.naming_mode == NAMING_MONTH_DAY))
        converted = name_after_earliest_p(entries, count);
    if (converted)
        converted = write_lines(entries, count);
    free(entries);
    suds_close(bantrel.input_fd);
    return converted;
}
