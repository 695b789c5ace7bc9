// The event database talmir.evn: a header line with the date form, then one
// line per event, newest first. Held (locked) from the load to the end of
// the run, so that no second display shares it; saved through a temporary
// file renamed over the old one, so a failed save never leaves a
// half-written database; saved during the run too, whenever events came or
// went, and at exit (the order of a save with the printouts whose events it
// takes is in printout_ledger.cpp). A database found with lines that had to be skipped is
// kept aside before anything is saved over it. A database named through a
// symbolic link is held and saved where the link leads; the link stays.
#include "event_list.h"
#include "map_settings.h"
#include "printout_ledger.h"

#include "console_printf.h"
#include "paths.h"
#include "sharing.h"
#include "textio.h"
#include "time_format.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

constexpr size_t DATABASE_LINE_SIZE = 256;
constexpr char TEMPORARY_SUFFIX[] = ".tmp";
constexpr char KEPT_SUFFIX[] = ".bad";
// Names for databases kept aside: <name>.bad, then <name>.bad1 to .bad99.
constexpr int KEPT_NAMES = 100;

// Set by a load that succeeded; the database is never written before that,
// so that a database that could not be read is not overwritten.
static bool database_loaded = false;
// The database's lock, held from the load to the release (-1: none).
static int database_held = -1;
// The file the database's name leads to, found at the load: the name
// itself unless that is a symbolic link. Held, saved and kept aside there.
static char database_file[MAP_PATH_SIZE] = "";

void set_event_database_loaded(bool loaded)
{
    database_loaded = loaded;
}

void release_event_database(void)
{
    platform_release_held_file(&database_held);
    database_loaded = false;
}

// Names the temporary file beside the database into temporary.
static void temporary_name(char *temporary, size_t size)
{
    snprintf(temporary, size, "%s%s", database_file, TEMPORARY_SUFFIX);
}

// Writes the header and every record into fp (the temporary file, opened
// with sharing denied). Returns false when a write failed.
static bool write_records(FILE *fp)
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
    return written && platform_flush(fp) == 0;
}

bool stage_event_database(bool final, StagedDatabase *staged)
{
    staged->stream = nullptr;
    if (!database_loaded)
        return false;
    temporary_name(staged->temporary, sizeof staged->temporary);
    FILE *fp = nullptr;
    if (final) {
        if (!open_with_retry(staged->temporary, "w", &fp, create_save_file))
            return false;
    } else {
        fp = create_save_file(staged->temporary, "w");
        if (fp == nullptr)
            return false;
    }
    struct stat status;
    if (!write_records(fp) || fstat(fileno(fp), &status) != 0) {
        fclose(fp);
        remove(staged->temporary);
        if (final)
            console_printf("ERROR: Write error on file: %s\n", map_settings.event_database);
        return false;
    }
    staged->stream = fp;
    staged->identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    return true;
}

bool commit_event_database(StagedDatabase *staged, bool final)
{
    FILE *fp = staged->stream;
    staged->stream = nullptr;
    if (fp != nullptr &&
        platform_replace_held_file(&database_held, fp, staged->temporary, database_file) == 0)
        return true;
    if (final)
        console_printf("ERROR: Write error on file: %s\n", map_settings.event_database);
    return false;
}

void discard_staged_database(StagedDatabase *staged)
{
    if (staged->stream == nullptr)
        return;
    fclose(staged->stream);
    staged->stream = nullptr;
    remove(staged->temporary);
}

bool held_database_identity(DatabaseIdentity *identity)
{
    struct stat status;
    if (database_held < 0 || fstat(database_held, &status) != 0)
        return false;
    *identity = {static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    return true;
}

const char *event_database_file(void)
{
    return database_held >= 0 ? database_file : map_settings.event_database;
}

bool event_database_loaded(void)
{
    return database_loaded;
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
    if (year < DATABASE_FIRST_YEAR || year > DATABASE_LAST_YEAR || month < 1 || month > 12 || day < 1 || day > 31 ||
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

// Holds the database for the run where its name path leads, creating it
// empty when it is missing. Returns false after an ERROR naming path.
static bool hold_database(const char *path)
{
    if (platform_follow_links(database_file, sizeof database_file, path) == 0)
        database_held = platform_hold_file(database_file, true);
    if (database_held >= 0)
        return true;
    const bool in_use = errno == EWOULDBLOCK;
    end_map_plot();
    if (in_use)
        console_printf("ERROR: Event database in use by another program: %s\n", path);
    else
        console_printf("ERROR: Unable to open event database for reading and writing: %s\n", path);
    return false;
}

// Reads the lines after the header of fp into the list, counting in
// *skipped those that give no valid event. Closes fp. Returns false after
// "ERROR: Read error on file" or a failed insertion.
static bool read_database_lines(FILE *fp, const char *path, int *skipped)
{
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
            ++*skipped;
            continue;
        }
        if (!insert_event(&record)) {
            fclose(fp);
            return false;
        }
    }
    fclose(fp);
    return true;
}

// Room for <name>.bad99.
constexpr size_t KEPT_NAME_SIZE = MAP_PATH_SIZE + sizeof KEPT_SUFFIX + 2;

// Gives the database as found a second name, the first free one of
// <name>.bad, <name>.bad1 to <name>.bad99, which the saves leave alone, and
// writes that name into kept (KEPT_NAME_SIZE bytes). Returns false after an
// ERROR when none could be made.
static bool keep_database_aside(const char *path, char *kept)
{
    for (int number = 0; number < KEPT_NAMES; number++) {
        int length = number == 0 ? snprintf(kept, KEPT_NAME_SIZE, "%s%s", path, KEPT_SUFFIX)
                                 : snprintf(kept, KEPT_NAME_SIZE, "%s%s%d", path, KEPT_SUFFIX, number);
        if (length < 0 || static_cast<size_t>(length) >= KEPT_NAME_SIZE)
            break;
        if (link(path, kept) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    end_map_plot();
    console_printf("ERROR: Unable to keep the event database aside: %s\n", path);
    return false;
}

bool load_event_database(void)
{
    const char *path = map_settings.event_database;
    if (!hold_database(path))
        return false;
    DatabaseIdentity found = {0, 0};
    held_database_identity(&found);
    FILE *fp = platform_read_held_file(database_held);
    if (fp == nullptr) {
        end_map_plot();
        console_printf("ERROR: Read error on file: %s\n", path);
        return false;
    }
    int skipped = 0;
    if (!read_database_lines(fp, path, &skipped))
        return false;
    char kept[KEPT_NAME_SIZE] = "";
    if (skipped > 0 && !keep_database_aside(database_file, kept))
        return false;
    // Saved once at once: a database that cannot be written is refused now,
    // before any printout is taken whose event it could not keep. It is
    // then still as found, so a second name given to it goes again: a
    // refused start that is tried again and again leaves no file behind.
    // A run that died may have left printouts whose events the database as
    // found holds: they go before this save gives the database a new file.
    settle_printout_journal(&found);
    database_loaded = true;
    if (!save_noted_printouts_once()) {
        database_loaded = false;
        if (kept[0] != '\0')
            remove(kept);
        end_map_plot();
        console_printf("ERROR: Unable to write event database: %s\n", path);
        return false;
    }
    if (kept[0] != '\0')
        console_printf("WARNING: Event database kept as found in: %s\n", kept);
    return true;
}
