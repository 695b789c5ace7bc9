// The WID2 line of one trace: start time, station and channel, sample count
// and rate, calibration 1.0 and the component's angles, in the columns of
// the GSE2.0 WID2 line.
#include <cctype>
#include <cmath>
#include <cstring>

#include "gorval.h"
#include "textio.h"
#include "timeutil.h"

namespace {

// Copies the name at field, up to its NUL but never beyond max_length
// characters, into text (max_length + 1 bytes). A control byte (a line end
// above all) would break the WID2 line: it is written as a blank.
void copy_name(char *text, const uint8_t *field, size_t max_length)
{
    size_t length = strnlen(reinterpret_cast<const char *>(field), max_length);
    for (size_t i = 0; i < length; i++)
        text[i] = iscntrl(field[i]) ? ' ' : static_cast<char>(field[i]);
    text[length] = '\0';
}

// The trace's start, initial sample time plus time correction, rounded to
// the printed millisecond before the split, so a time just short of a
// minute never shows 60.000 seconds.
EpochTime wid2_start_time(const uint8_t *body)
{
    EpochTime start = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                      suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
    return std::round(start * 1000.0) / 1000.0;
}

// Samples per second plus rate correction.
float wid2_rate(const uint8_t *body)
{
    return suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
           suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
}

// Years that the four date digits of columns 6-9 hold (there is no year 0).
constexpr int16_t WID2_FIRST_YEAR = 1;
constexpr int16_t WID2_LAST_YEAR = 9999;
// Columns 58-68: the rate as "%11.6f".
constexpr int WID2_RATE_WIDTH = 11;

}  // namespace

bool wid2_values_fit(char *refusal, size_t size)
{
    const uint8_t *body = gorval.image.body;
    EpochTime start = wid2_start_time(body);
    int16_t year = 0, month, day, hour, minute;
    double second;
    if (std::isfinite(start))
        epoch_to_date(start, &year, &month, &day, &hour, &minute, &second);
    if (year < WID2_FIRST_YEAR || year > WID2_LAST_YEAR) {
        snprintf(refusal, size, "has start time %g that WID2 cannot hold, trace skipped",
                 start);
        return false;
    }
    float rate = wid2_rate(body);
    char rate_text[GSE_LINE_SIZE];
    if (!std::isfinite(rate) ||
        snprintf(rate_text, sizeof rate_text, "%11.6f", rate) != WID2_RATE_WIDTH) {
        snprintf(refusal, size, "has sample rate %g that WID2 cannot hold, trace skipped",
                 rate);
        return false;
    }
    return true;
}

bool write_wid2(FILE *output, int32_t samples, float horizontal_angle, float vertical_angle)
{
    const uint8_t *body = gorval.image.body;
    const uint8_t *long_id = body + SUDS_DESCRIPTRACE_LONG_STATION_ID;
    int16_t year, month, day, hour, minute;
    double second;
    epoch_to_date(wid2_start_time(body), &year, &month, &day, &hour, &minute, &second);
    float rate = wid2_rate(body);

    int length;
    if (long_id[SUDS_LONGSTATID_COMPONENT] != '\0') {
        char station[SUDS_LONGSTATID_STATION_LENGTH];
        char component[SUDS_LONGSTATID_COMPONENT_LENGTH];
        copy_name(station, long_id + SUDS_LONGSTATID_STATION, sizeof station - 1);
        copy_name(component, long_id + SUDS_LONGSTATID_COMPONENT, sizeof component - 1);
        length = snprintf(gorval.line, sizeof gorval.line,
                          "WID2 %04d/%02d/%02d %02d:%02d:%06.3lf %-5.5s %3.3s      CM6 %8ld "
                          "%11.6f %10.2E %7.3f        %5.1f %4.1f\n",
                          year, month, day, hour, minute, second, station, component,
                          static_cast<long>(samples), rate, 1.0, 1.0, horizontal_angle,
                          vertical_angle);
    } else {
        char station[SUDS_STATID_STATION_LENGTH + 1];
        copy_name(station, body + SUDS_STATID_STATION, SUDS_STATID_STATION_LENGTH);
        // A component byte that is no printable letter would break the line.
        int component = toupper(body[SUDS_STATID_COMPONENT]);
        if (!isprint(component))
            component = ' ';
        length = snprintf(gorval.line, sizeof gorval.line,
                          "WID2 %04d/%02d/%02d %02d:%02d:%06.3lf %-5.5s   %c      CM6 %8ld "
                          "%11.6f %10.2E %7.3f        %5.1f %4.1f\n",
                          year, month, day, hour, minute, second, station, component,
                          static_cast<long>(samples), rate, 1.0, 1.0, horizontal_angle,
                          vertical_angle);
    }
    size_t line_length = length < 0 ? 0 : static_cast<size_t>(length);
    if (line_length >= sizeof gorval.line)
        line_length = sizeof gorval.line - 1;
    if (length < 0 || platform_write(output, gorval.line, line_length) != 0) {
        printf("\nERROR: write error to output file!\n");
        return false;
    }
    return true;
}
