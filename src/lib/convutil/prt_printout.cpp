// Reader of the PRT hypocentre printout's header and event lines, shared by
// QUENTAL and the map display. Opening files and walking lines is theirs.
#include "prt_printout.h"

#include <cstring>

#include "fixed_field.h"

namespace {

const char PRT_HEADER_MARK[] = "  DATE";

// Two-digit years below this are 20xx, the others 19xx.
enum { PRT_YEAR_PIVOT = 70 };

// The date of the event line: year, month and day columns side by side.
enum { DATE_FIRST_COLUMN = 1, DATE_WIDTH = 6, DATE_END = DATE_FIRST_COLUMN + DATE_WIDTH };
static_assert(PRT_YEAR.column == DATE_FIRST_COLUMN && PRT_MONTH.column == PRT_YEAR.column + 2 &&
                  PRT_DAY.column + 2 == DATE_END,
              "the date columns are year, month and day");

int read_int(const char *line, PrtColumn where, int *out)
{
    return read_fixed_field(line, where.column, where.format, out);
}

int read_float(const char *line, PrtColumn where, float *out)
{
    return read_fixed_field(line, where.column, where.format, out);
}

// Degrees + minutes / 60 into *out when the degrees column holds a number.
bool read_angle(const char *line, PrtColumn degrees_at, PrtColumn minutes_at,
                bool negate, double *out)
{
    int degrees;
    float minutes = 0.0f;
    if (read_int(line, degrees_at, &degrees) != 1)
        return false;
    read_float(line, minutes_at, &minutes);
    double angle = degrees + minutes / 60.0;
    *out = negate ? -angle : angle;
    return true;
}

// The location program prints the date as one integer YYMMDD without zero
// padding, so in 2000 the year columns are blank ("   105" is 2000-01-05).
// Copies the line up to the date's end into date_line; when the six date
// columns hold blanks and then only digits, the blanks become zeros. A blank
// between digits or a date with no digit at all is copied as it stands.
void copy_date_columns(const char *line, char (&date_line)[DATE_END + 1])
{
    size_t length = strnlen(line, DATE_END);
    memcpy(date_line, line, length);
    date_line[length] = '\0';
    if (length < DATE_END)
        return;
    char *date = date_line + DATE_FIRST_COLUMN;
    int blanks = 0;
    while (blanks < DATE_WIDTH && date[blanks] == ' ')
        ++blanks;
    if (blanks == DATE_WIDTH)
        return;
    for (int i = blanks; i < DATE_WIDTH; ++i)
        if (date[i] < '0' || date[i] > '9')
            return;
    memset(date, '0', static_cast<size_t>(blanks));
}

}  // namespace

bool prt_is_header_line(const char *line)
{
    return strncmp(line, PRT_HEADER_MARK, sizeof PRT_HEADER_MARK - 1) == 0;
}

PrtHemispheres prt_read_hemispheres(const char *header_line)
{
    size_t length = strlen(header_line);
    PrtHemispheres hemispheres;
    hemispheres.south = length > PRT_LATITUDE_HEMISPHERE_COLUMN &&
                        header_line[PRT_LATITUDE_HEMISPHERE_COLUMN] == 'S';
    hemispheres.west = length > PRT_LONGITUDE_HEMISPHERE_COLUMN &&
                       header_line[PRT_LONGITUDE_HEMISPHERE_COLUMN] == 'W';
    return hemispheres;
}

bool prt_read_event(const char *line, PrtHemispheres hemispheres, PrtEvent *event)
{
    char date_line[DATE_END + 1];
    copy_date_columns(line, date_line);
    int year_read = read_int(date_line, PRT_YEAR, &event->year);
    if (year_read)
        event->year += event->year < PRT_YEAR_PIVOT ? 2000 : 1900;
    int fields_read = year_read + read_int(date_line, PRT_MONTH, &event->month) +
                      read_int(date_line, PRT_DAY, &event->day) +
                      read_int(line, PRT_HOUR, &event->hour) +
                      read_int(line, PRT_MINUTE, &event->minute) +
                      read_float(line, PRT_SECONDS, &event->seconds);

    read_angle(line, PRT_LATITUDE_DEGREES, PRT_LATITUDE_MINUTES, hemispheres.south,
               &event->latitude);
    read_angle(line, PRT_LONGITUDE_DEGREES, PRT_LONGITUDE_MINUTES, hemispheres.west,
               &event->longitude);
    read_float(line, PRT_DEPTH, &event->depth);
    read_float(line, PRT_MAGNITUDE, &event->magnitude);
    read_int(line, PRT_STATIONS, &event->stations);
    read_int(line, PRT_GAP, &event->gap);
    read_float(line, PRT_RMS, &event->rms);
    read_float(line, PRT_HORIZONTAL_ERROR, &event->horizontal_error);
    read_float(line, PRT_DEPTH_ERROR, &event->depth_error);
    return fields_read == 6;
}
