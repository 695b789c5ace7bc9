// The event directory poll: PRT printouts and .evt/.evl summaries dropped
// into the directory (by rename, so they are whole) are claimed by another
// rename, read, and deleted; only the first event of each file is taken.
#include "event_intake.h"
#include "event_list.h"
#include "map_settings.h"

#include "console_printf.h"
#include "dirsearch.h"
#include "fixed_field.h"
#include "prt_printout.h"
#include "sharing.h"
#include "textio.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

constexpr size_t PRINTOUT_LINE_SIZE = 255;   // 254 characters a line
constexpr char SUMMARY_HEADER[] = "    DATE     ORIGIN-TIME";
constexpr size_t SUMMARY_HEADER_LENGTH = 24;
constexpr char CLAIMED_SUFFIX[] = ".claimed";
constexpr size_t CLAIMED_SUFFIX_LENGTH = 8;

// The event line of an event summary: (column from 0, format).
struct SummaryColumn {
    short column;
    const char *format;
};
constexpr SummaryColumn SUMMARY_YEAR = {1, "%4d"};
constexpr SummaryColumn SUMMARY_MONTH = {6, "%2d"};
constexpr SummaryColumn SUMMARY_DAY = {9, "%2d"};
constexpr SummaryColumn SUMMARY_HOUR = {13, "%2d"};
constexpr SummaryColumn SUMMARY_MINUTE = {16, "%2d"};
constexpr SummaryColumn SUMMARY_SECONDS = {19, "%5lf"};
constexpr SummaryColumn SUMMARY_LATITUDE = {27, "%6lf"};
constexpr short SUMMARY_SOUTH_COLUMN = 33;
constexpr SummaryColumn SUMMARY_LONGITUDE = {37, "%7lf"};
constexpr short SUMMARY_WEST_COLUMN = 44;
constexpr SummaryColumn SUMMARY_DEPTH = {46, "%6f"};
constexpr SummaryColumn SUMMARY_MAGNITUDE = {53, "%6f"};

// Files met before that must not bring their warning again: those skipped
// for good (cannot be claimed) and those waiting for a retry. Bounded; the
// oldest entry makes way for a new one.
constexpr int NOTED_FILES_MAX = 64;
struct NotedFile {
    char name[256];
    bool skipped;
};
static NotedFile noted_files[NOTED_FILES_MAX];
static int noted_next = 0;

static NotedFile *find_noted(const char *name)
{
    for (NotedFile &noted : noted_files)
        if (noted.name[0] != '\0' && strcmp(noted.name, name) == 0)
            return &noted;
    return nullptr;
}

// Notes a file; returns true when it was not noted before (warn then).
static bool note_file(const char *name, bool skipped)
{
    NotedFile *noted = find_noted(name);
    if (noted != nullptr) {
        noted->skipped = noted->skipped || skipped;
        return false;
    }
    noted = &noted_files[noted_next];
    noted_next = (noted_next + 1) % NOTED_FILES_MAX;
    snprintf(noted->name, sizeof noted->name, "%s", name);
    noted->skipped = skipped;
    return true;
}

static void forget_file(const char *name)
{
    NotedFile *noted = find_noted(name);
    if (noted != nullptr)
        noted->name[0] = '\0';
}

static bool char_at(const char *line, short column, char letter)
{
    return strlen(line) > static_cast<size_t>(column) && line[column] == letter;
}

// The event of an event summary line. Returns false when the date, the time
// or the place is missing.
static bool read_summary_event(const char *line, EventRecord *record)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double seconds = 0.0;
    record->latitude = NAN;
    record->longitude = NAN;
    record->depth = 0.0f;
    record->magnitude = 0.0f;
    bool complete = read_fixed_field(line, SUMMARY_YEAR.column, SUMMARY_YEAR.format, &year) &&
                    read_fixed_field(line, SUMMARY_MONTH.column, SUMMARY_MONTH.format, &month) &&
                    read_fixed_field(line, SUMMARY_DAY.column, SUMMARY_DAY.format, &day) &&
                    read_fixed_field(line, SUMMARY_HOUR.column, SUMMARY_HOUR.format, &hour) &&
                    read_fixed_field(line, SUMMARY_MINUTE.column, SUMMARY_MINUTE.format, &minute) &&
                    read_fixed_field(line, SUMMARY_SECONDS.column, SUMMARY_SECONDS.format, &seconds);
    read_fixed_field(line, SUMMARY_LATITUDE.column, SUMMARY_LATITUDE.format, &record->latitude);
    read_fixed_field(line, SUMMARY_LONGITUDE.column, SUMMARY_LONGITUDE.format, &record->longitude);
    read_fixed_field(line, SUMMARY_DEPTH.column, SUMMARY_DEPTH.format, &record->depth);
    read_fixed_field(line, SUMMARY_MAGNITUDE.column, SUMMARY_MAGNITUDE.format, &record->magnitude);
    if (char_at(line, SUMMARY_SOUTH_COLUMN, 'S'))
        record->latitude = -record->latitude;
    if (char_at(line, SUMMARY_WEST_COLUMN, 'W'))
        record->longitude = -record->longitude;
    if (!complete || year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > 31 || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        !(seconds >= 0.0 && seconds < 61.0))
        return false;
    record->origin_time = date_to_epoch(static_cast<int16_t>(year), static_cast<int16_t>(month),
                                        static_cast<int16_t>(day), static_cast<int16_t>(hour),
                                        static_cast<int16_t>(minute), seconds);
    return record->origin_time != 0.0;
}

static bool read_prt_event(const char *line, PrtHemispheres hemispheres, EventRecord *record)
{
    PrtEvent event = {};
    event.latitude = NAN;
    event.longitude = NAN;
    if (!prt_read_event(line, hemispheres, &event))
        return false;
    if (event.month < 1 || event.month > 12 || event.day < 1 || event.day > 31 ||
        event.hour < 0 || event.hour > 23 || event.minute < 0 || event.minute > 59 ||
        !(event.seconds >= 0.0f && event.seconds < 61.0f))
        return false;
    record->origin_time = date_to_epoch(static_cast<int16_t>(event.year),
                                        static_cast<int16_t>(event.month),
                                        static_cast<int16_t>(event.day),
                                        static_cast<int16_t>(event.hour),
                                        static_cast<int16_t>(event.minute), event.seconds);
    record->latitude = event.latitude;
    record->longitude = event.longitude;
    record->depth = event.depth;
    record->magnitude = event.magnitude;
    return record->origin_time != 0.0;
}

enum ReadOutcome { READ_TAKEN, READ_UNREADABLE, READ_FATAL };

// Reads the claimed file: the header, then the first event line. A file
// without an event, or with one that cannot be a time and a place, gives no
// event (the latter with a warning).
static ReadOutcome read_printout(const char *path, bool summary)
{
    FILE *fp = platform_open_exclusive(path, "r");
    if (fp == nullptr)
        return READ_UNREADABLE;
    char line[PRINTOUT_LINE_SIZE];
    bool cut = false;
    bool header_found = false;
    PrtHemispheres hemispheres = {false, false};
    long length = 0;
    while ((length = platform_read_line_fixed(fp, line, sizeof line, &cut)) >= 0) {
        if (summary ? strncmp(line, SUMMARY_HEADER, SUMMARY_HEADER_LENGTH) == 0
                    : prt_is_header_line(line)) {
            header_found = true;
            if (!summary)
                hemispheres = prt_read_hemispheres(line);
            length = platform_read_line_fixed(fp, line, sizeof line, &cut);
            break;
        }
    }
    if (length == -2) {
        fclose(fp);
        return READ_UNREADABLE;
    }
    fclose(fp);
    if (!header_found || length < 0)
        return READ_TAKEN;
    EventRecord record = {};
    bool read = summary ? read_summary_event(line, &record)
                        : read_prt_event(line, hemispheres, &record);
    if (!read || !event_values_valid(&record)) {
        console_printf("WARNING: No valid event in printout: %s\n", path);
        return READ_TAKEN;
    }
    return insert_event(&record) ? READ_TAKEN : READ_FATAL;
}

// Reads the claimed printout and deletes it. Returns the outcome; a file that
// could not be read keeps its claimed name for the caller to give back.
static ReadOutcome take_printout(const char *path, bool summary)
{
    ReadOutcome outcome = read_printout(path, summary);
    if (outcome == READ_TAKEN && remove(path) != 0)
        console_printf("WARNING: Unable to delete printout: %s\n", path);
    return outcome;
}

// True for the .evt and .evl extensions, in any case.
static bool is_summary_name(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot != nullptr && (strcasecmp(dot + 1, "evt") == 0 || strcasecmp(dot + 1, "evl") == 0);
}

// Claims, reads and deletes one printout. Returns READ_TAKEN when it was
// taken and deleted, READ_FATAL when the event list ran out of memory, and
// READ_UNREADABLE when it was left where it is (gone, skipped, or given back
// for the next scan).
static ReadOutcome handle_printout(const char *name)
{
    const char *dir = map_settings.event_dir;
    char path[MAP_PATH_SIZE];
    int length = snprintf(path, sizeof path, "%s/%s", dir, name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
        if (note_file(name, true))
            console_printf("WARNING: Printout name too long, skipped: %s\n", name);
        return READ_UNREADABLE;
    }
    char claimed[MAP_PATH_SIZE + 64];
    if (platform_claim_file(path, claimed, sizeof claimed) != 0) {
        if (errno != ENOENT && note_file(name, true))
            console_printf("WARNING: Unable to claim printout, skipped: %s\n", path);
        return READ_UNREADABLE;
    }
    ReadOutcome outcome = take_printout(claimed, is_summary_name(name));
    if (outcome == READ_TAKEN) {
        forget_file(name);
        return outcome;
    }
    // Not read: give the file back under its own name for the next scan.
    if (rename(claimed, path) != 0)
        console_printf("WARNING: Unable to restore printout: %s\n", claimed);
    if (outcome == READ_UNREADABLE && note_file(name, false))
        console_printf("WARNING: Unable to read printout, will retry: %s\n", path);
    return outcome;
}

// True for a name that a claim gave (a printout not deleted after reading,
// or claimed by another reader): never taken again, whatever the mask.
static bool is_claimed_name(const char *name)
{
    size_t length = strlen(name);
    return length >= CLAIMED_SUFFIX_LENGTH &&
           strcmp(name + length - CLAIMED_SUFFIX_LENGTH, CLAIMED_SUFFIX) == 0;
}

int16_t scan_event_directory(void)
{
    char pattern[MAP_PATH_SIZE + EVENT_MASK_SIZE + 1];
    int length = snprintf(pattern, sizeof pattern, "%s/%s", map_settings.event_dir,
                          map_settings.event_mask);
    if (length < 0 || static_cast<size_t>(length) >= sizeof pattern)
        return SCAN_NOTHING;
    DirSearchResult found = {nullptr, 0};
    if (platform_dir_search(pattern, &found) <= 0) {
        platform_dir_search_free(&found);
        return SCAN_NOTHING;
    }
    int16_t result = SCAN_NOTHING;
    for (int i = 0; i < found.count; i++) {
        const char *name = found.entries[i].name;
        if (is_claimed_name(name))
            continue;
        const NotedFile *noted = find_noted(name);
        if (noted != nullptr && noted->skipped)
            continue;
        // A printout left for the next scan brings nothing new: no redraw.
        ReadOutcome outcome = handle_printout(name);
        if (outcome == READ_FATAL) {
            result = SCAN_FAILED;
            break;
        }
        if (outcome == READ_TAKEN)
            result = SCAN_NEW_EVENTS;
    }
    platform_dir_search_free(&found);
    return result;
}
