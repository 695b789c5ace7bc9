// Reader of the PRT hypocentre printout's header and event lines, shared by
// QUENTAL and the map display. Opening files and walking lines is theirs.
#include "prt_printout.h"

#include <cstring>

#include "fixed_field.h"

namespace {

const char PRT_HEADER_MARK[] = "  DATE";

// Two-digit years below this are 20xx, the others 19xx.
enum { PRT_YEAR_PIVOT = 70 };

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
    int year_read = read_int(line, PRT_YEAR, &event->year);
    if (year_read)
        event->year += event->year < PRT_YEAR_PIVOT ? 2000 : 1900;
    int fields_read = year_read + read_int(line, PRT_MONTH, &event->month) +
                      read_int(line, PRT_DAY, &event->day) +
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
