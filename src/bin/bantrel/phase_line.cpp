// One HYPO71 phase line: station, P remark and arrival, S arrival and
// remark, coda duration, in fixed columns counted from 0. Times are rounded
// to the printed hundredth before the calendar split, and S seconds count
// from the start of the P minute, so every field shows its true value or,
// when that does not fit its columns, stays blank with a warning.
#include <cctype>
#include <cmath>
#include <cstring>

#include "bantrel.h"
#include "console_printf.h"
#include "textio.h"
#include "timeutil.h"

namespace {

constexpr int PHASE_LINE_LENGTH = 79;
constexpr int CODA_LINE_LENGTH = 75;

// Columns of the line.
enum : int {
    COLUMN_STATION = 0,        // 4 characters
    COLUMN_P_ONSET = 4,
    COLUMN_P_LETTER = 5,
    COLUMN_P_MOTION = 6,
    COLUMN_P_QUALITY = 7,
    COLUMN_P_DATE = 9,         // yymmddhhmm, 10 characters
    COLUMN_P_SECONDS = 19,     // 5 characters
    COLUMN_S_SECONDS = 31,     // 5 characters
    COLUMN_S_ONSET = 36,
    COLUMN_S_LETTER = 37,
    COLUMN_S_MOTION = 38,
    COLUMN_S_QUALITY = 39,
    COLUMN_CODA = 70,          // 5 characters
};

constexpr int SECONDS_WIDTH = 5;
constexpr int DATE_WIDTH = 10;

// A timing quality as the line shows it: copied unchanged, '_' too; a byte
// that is no printable character would break the text line and shows blank.
char quality_character(uint8_t code)
{
    return isprint(code) ? static_cast<char>(code) : ' ';
}

// An onset or first motion as the line shows it: upper case, blank when
// not set ('_').
char code_character(uint8_t code)
{
    if (code == '_')
        return ' ';
    return static_cast<char>(toupper(quality_character(code)));
}

bool holds_phase(const uint8_t *slot, int16_t phase)
{
    return suds_load_int16(slot + SUDS_FEATURE_PHASE) == phase;
}

EpochTime phase_time(const uint8_t *slot)
{
    return suds_load_double(slot + SUDS_FEATURE_PHASE_TIME);
}

// The time to the hundredth of a second that the line prints.
EpochTime to_hundredths(EpochTime t)
{
    return std::round(t * 100.0) / 100.0;
}

// Formats value into the width columns at line[column] when it is finite
// and its text is exactly width characters wide; otherwise leaves them
// blank and warns, naming the field and the station. Returns true when
// written.
bool put_number(char *line, int column, int width, const char *format, double value,
                const char *field, const char *station)
{
    char text[64];
    int length = std::isfinite(value) ? snprintf(text, sizeof text, format, value) : -1;
    if (length != width) {
        console_printf("\nWARNING: %s of station %s does not fit its columns, left blank\n",
                       field, station);
        return false;
    }
    memcpy(line + column, text, static_cast<size_t>(width));
    return true;
}

// The P remark, date, hour, minute and seconds; sets *minute_start to the
// time at which the P minute begins.
void put_p_arrival(char *line, const uint8_t *p_slot, const char *station,
                   EpochTime *minute_start)
{
    line[COLUMN_P_ONSET] = code_character(p_slot[SUDS_FEATURE_ONSET]);
    line[COLUMN_P_LETTER] = 'P';
    line[COLUMN_P_MOTION] = code_character(p_slot[SUDS_FEATURE_FIRST_MOTION]);
    line[COLUMN_P_QUALITY] = quality_character(p_slot[SUDS_FEATURE_TIMING_QUALITY]);

    EpochTime arrival = to_hundredths(phase_time(p_slot));
    *minute_start = std::floor(arrival / 60.0) * 60.0;
    if (!std::isfinite(arrival)) {
        console_printf("\nWARNING: P time of station %s is not a number, left blank\n",
                       station);
        return;
    }
    int16_t year, month, day, hour, minute;
    double second;
    epoch_to_date(arrival, &year, &month, &day, &hour, &minute, &second);
    char date[32];
    int length = snprintf(date, sizeof date, "%02d%02d%02d%02d%02d", year % 100, month, day,
                          hour, minute);
    if (length == DATE_WIDTH)
        memcpy(line + COLUMN_P_DATE, date, DATE_WIDTH);
    else
        console_printf("\nWARNING: P date of station %s does not fit its columns, left blank\n",
                       station);
    put_number(line, COLUMN_P_SECONDS, SECONDS_WIDTH, "%05.2lf", second, "P seconds", station);
}

// The S seconds, counted from the start of the P minute; without a P
// arrival, the S arrival's own seconds plus 60.
void put_s_arrival(char *line, const uint8_t *s_slot, bool has_p, EpochTime p_minute_start,
                   const char *station)
{
    EpochTime arrival = to_hundredths(phase_time(s_slot));
    double seconds;
    if (has_p) {
        seconds = to_hundredths(arrival - p_minute_start);
    } else {
        int16_t year, month, day, hour, minute;
        epoch_to_date(arrival, &year, &month, &day, &hour, &minute, &seconds);
        seconds = std::isfinite(arrival) ? seconds + 60.0 : arrival;
    }
    put_number(line, COLUMN_S_SECONDS, SECONDS_WIDTH, "%05.2lf", seconds, "S seconds", station);
    line[COLUMN_S_ONSET] = code_character(s_slot[SUDS_FEATURE_ONSET]);
    line[COLUMN_S_LETTER] = 'S';
    line[COLUMN_S_MOTION] = code_character(s_slot[SUDS_FEATURE_FIRST_MOTION]);
    line[COLUMN_S_QUALITY] = quality_character(s_slot[SUDS_FEATURE_TIMING_QUALITY]);
}

}  // namespace

bool write_phase_line(const PhaseIndexEntry *entry)
{
    bool has_p = holds_phase(entry->p_slot, SUDS_PHASE_P);
    bool has_s = holds_phase(entry->s_slot, SUDS_PHASE_S);
    bool has_coda = has_p && holds_phase(entry->coda_slot, SUDS_PHASE_CODA_END);
    if (!has_p && !has_s && !has_coda)
        return true;

    char line[PHASE_LINE_LENGTH + 1];
    memset(line, ' ', PHASE_LINE_LENGTH);
    line[PHASE_LINE_LENGTH] = '\0';
    const char *name = reinterpret_cast<const char *>(entry->key + SUDS_STATID_STATION);
    char station[SUDS_STATID_STATION_LENGTH] = "";
    for (int i = 0; i < 4 && name[i] != '\0'; i++) {
        if (isalnum(static_cast<unsigned char>(name[i]))) {
            line[COLUMN_STATION + i] = name[i];
            station[i] = name[i];
        } else {
            station[i] = '?';
        }
    }

    EpochTime p_minute_start = 0.0;
    if (has_p)
        put_p_arrival(line, entry->p_slot, station, &p_minute_start);
    if (has_s)
        put_s_arrival(line, entry->s_slot, has_p, p_minute_start, station);
    // A written coda duration ends the line after its last column.
    if (has_coda && put_number(line, COLUMN_CODA, SECONDS_WIDTH, "%05.0lf",
                               phase_time(entry->coda_slot) - phase_time(entry->p_slot),
                               "coda duration", station))
        line[CODA_LINE_LENGTH] = '\0';
    if (platform_printf(bantrel.output, "%s\n", line) != 0) {
        console_printf("\nERROR: write error to: %s\n", bantrel.output_path);
        return false;
    }
    return true;
}
