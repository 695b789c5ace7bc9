// The event database talmir.evn: a header line with the date form, then one
// line per event, newest first. Saved through a temporary file renamed over
// the old one, so a failed save never leaves a half-written database; saved
// during the run too, whenever events came or went, and at exit.
#include "event_list.h"
#include "map_settings.h"

#include "console_printf.h"
#include "sharing.h"
#include "textio.h"
#include "time_format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

constexpr size_t DATABASE_LINE_SIZE = 256;
constexpr char TEMPORARY_SUFFIX[] = ".tmp";

// Set by a load that succeeded; the database is never written before that,
// so that a database that could not be read is not overwritten.
static bool database_loaded = false;

void set_event_database_loaded(bool loaded)
{
    database_loaded = loaded;
}

// Names the temporary file beside the database into temporary.
static void temporary_name(char *temporary, size_t size)
{
    snprintf(temporary, size, "%s%s", map_settings.event_database, TEMPORARY_SUFFIX);
}

// Writes the header and every record into fp (the temporary file, opened),
// closes it and renames it over the database once everything reached the
// disk. Returns false, the temporary file removed, when anything failed.
static bool write_through_temporary(FILE *fp, const char *temporary)
{
    const int16_t code = map_settings.date_format;
    bool written = platform_printf(fp, "%d = Date Format (10 = DOY, 4 = Month/Day)\n", code) == 0;
    EventRecord record;
    for (bool more = first_event(&record); more && written; more = next_event(&record)) {
        written = platform_printf(fp, "%s %+8.4lf %+9.4lf %6.2f %5.2f\n",
                                  format_time(record.origin_time, code), record.latitude,
                                  record.longitude, static_cast<double>(record.depth),
                                  static_cast<double>(record.magnitude)) == 0;
    }
    // On the disk before the rename, so that a power cut leaves the old
    // database or the new one, never an empty file.
    if (written && (platform_flush(fp) != 0 || fsync(fileno(fp)) != 0))
        written = false;
    if (platform_close(fp) != 0)
        written = false;
    if (!written || rename(temporary, map_settings.event_database) != 0) {
        remove(temporary);
        return false;
    }
    return true;
}

void save_event_database(void)
{
    if (!database_loaded)
        return;
    char temporary[MAP_PATH_SIZE + sizeof TEMPORARY_SUFFIX];
    temporary_name(temporary, sizeof temporary);
    FILE *fp = nullptr;
    if (!open_with_retry(temporary, "w", &fp))
        return;
    if (!write_through_temporary(fp, temporary))
        console_printf("ERROR: Write error on file: %s\n", map_settings.event_database);
}

bool checkpoint_event_database(void)
{
    if (!database_loaded)
        return true;
    char temporary[MAP_PATH_SIZE + sizeof TEMPORARY_SUFFIX];
    temporary_name(temporary, sizeof temporary);
    FILE *fp = platform_open_exclusive(temporary, "w");
    if (fp == nullptr || !write_through_temporary(fp, temporary)) {
        console_printf("WARNING: Event database not saved yet: %s\n",
                       map_settings.event_database);
        return false;
    }
    return true;
}

// Reads one database line into *record. Returns false when the line does not
// give every value of its form, or a value that cannot be a time or a place.
static bool parse_database_line(const char *line, int code, EventRecord *record)
{
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, day_of_year = 0;
    float seconds = 0.0f;
    double latitude = 0.0, longitude = 0.0;
    float depth = 0.0f, magnitude = 0.0f;
    if (code == 4) {
        if (sscanf(line, "%2d/%2d/%2d %2d:%2d:%6f %8lf %9lf %6f %5f", &month, &day, &year, &hour,
                   &minute, &seconds, &latitude, &longitude, &depth, &magnitude) != 10)
            return false;
    } else {
        if (sscanf(line, "%2d*%3d+%2d:%2d:%6f %8lf %9lf %6f %5f", &year, &day_of_year, &hour,
                   &minute, &seconds, &latitude, &longitude, &depth, &magnitude) != 9)
            return false;
    }
    year += (year < 70) ? 2000 : 1900;
    if (code != 4) {
        if (day_of_year < 1 || day_of_year > 365 + is_leap_year(static_cast<int16_t>(year), 0))
            return false;
        int16_t m = 0, d = 0;
        doy_to_month_day(static_cast<int16_t>(day_of_year),
                         is_leap_year(static_cast<int16_t>(year), 0), &m, &d);
        month = m;
        day = d;
    }
    if (year < 1970 || year > 2069 || month < 1 || month > 12 || day < 1 || day > 31 ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || !(seconds >= 0.0f) ||
        !(seconds < 61.0f))
        return false;
    record->origin_time = date_to_epoch(static_cast<int16_t>(year), static_cast<int16_t>(month),
                                        static_cast<int16_t>(day), static_cast<int16_t>(hour),
                                        static_cast<int16_t>(minute), seconds);
    record->latitude = latitude;
    record->longitude = longitude;
    record->depth = depth;
    record->magnitude = magnitude;
    return record->origin_time != 0.0 && event_values_valid(record);
}

static bool report_read_error(FILE *fp, const char *path)
{
    end_map_plot();
    console_printf("ERROR: Read error on file: %s\n", path);
    fclose(fp);
    return false;
}

bool load_event_database(void)
{
    const char *path = map_settings.event_database;
    FILE *fp = fopen(path, "r");
    if (fp == nullptr) {
        database_loaded = true;
        return true;
    }
    char line[DATABASE_LINE_SIZE];
    bool cut = false;
    long length = platform_read_line_fixed(fp, line, sizeof line, &cut);
    if (length == -2)
        return report_read_error(fp, path);
    int code = (length >= 0) ? atoi(line) : 10;
    while (length >= 0) {
        length = platform_read_line_fixed(fp, line, sizeof line, &cut);
        if (length == -2)
            return report_read_error(fp, path);
        if (length < 0)
            break;
        if (length == 0)
            continue;
        EventRecord record = {};
        if (cut || !parse_database_line(line, code, &record)) {
            console_printf("WARNING: Bad line skipped in %s: %s\n", path, line);
            continue;
        }
        if (!insert_event(&record)) {
            fclose(fp);
            return false;
        }
    }
    fclose(fp);
    database_loaded = true;
    return true;
}
