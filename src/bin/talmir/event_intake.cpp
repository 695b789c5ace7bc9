// The event directory poll: PRT printouts and .evt/.evl summaries found in
// the directory are claimed by a rename, read, and deleted; only the first
// event of each file is taken. A printout without a complete event line is
// left to its writer until it has not changed for a minute. An event
// directory that cannot be read is reported, again at most hourly.
#include "event_intake.h"
#include "event_list.h"
#include "map_settings.h"

#include "console_printf.h"
#include "dirsearch.h"
#include "fixed_field.h"
#include "prt_printout.h"
#include "sharing.h"
#include "textio.h"
#include "wall_clock.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

constexpr size_t PRINTOUT_LINE_SIZE = 255;   // 254 characters a line
constexpr char SUMMARY_HEADER[] = "    DATE     ORIGIN-TIME";
constexpr size_t SUMMARY_HEADER_LENGTH = 24;
constexpr char CLAIMED_SUFFIX[] = ".claimed";
constexpr size_t CLAIMED_SUFFIX_LENGTH = 8;
// A printout without a complete event line is left alone until it has not
// changed for this long; then its writer is taken to have ended it there.
constexpr int64_t PRINTOUT_SETTLE_MS = 60 * 1000;
// While the event directory cannot be read, it is reported at most this often.
constexpr int64_t DIRECTORY_WARNING_PERIOD_MS = 3600 * 1000;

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

// What became of one printout; READ_IN_PROGRESS: without a complete event
// line, not yet settled.
enum ReadOutcome { READ_TAKEN, READ_UNREADABLE, READ_FATAL, READ_IN_PROGRESS };

// UNENDED: the event line is there but without its line end, so its writer
// may not have finished it.
enum EventLine {
    EVENT_LINE_COMPLETE,
    EVENT_LINE_UNENDED,
    EVENT_LINE_MISSING,
    EVENT_LINE_READ_ERROR
};

// True when the last character read from fp was a line feed: the line just
// read was ended, not cut short by the end of what is written so far.
static bool last_line_ended(FILE *fp)
{
    return fseek(fp, -1, SEEK_CUR) == 0 && getc(fp) == '\n';
}

// Reads fp up to the header line of its layout and the line after it, the
// event line, into line (PRINTOUT_LINE_SIZE bytes); for the PRT layout the
// header's hemispheres go into *hemispheres. COMPLETE when the event line was
// read up to its line end; UNENDED when it has no line end (yet); MISSING
// when there is no header or the header is the last line.
static EventLine read_event_line(FILE *fp, bool summary, char *line, PrtHemispheres *hemispheres)
{
    bool cut = false;
    long length = 0;
    while ((length = platform_read_line_fixed(fp, line, PRINTOUT_LINE_SIZE, &cut)) >= 0) {
        if (summary ? strncmp(line, SUMMARY_HEADER, SUMMARY_HEADER_LENGTH) == 0
                    : prt_is_header_line(line)) {
            if (!summary)
                *hemispheres = prt_read_hemispheres(line);
            length = platform_read_line_fixed(fp, line, PRINTOUT_LINE_SIZE, &cut);
            if (length >= 0)
                return last_line_ended(fp) ? EVENT_LINE_COMPLETE : EVENT_LINE_UNENDED;
            break;
        }
    }
    return length == -2 ? EVENT_LINE_READ_ERROR : EVENT_LINE_MISSING;
}

// True when the open printout has not changed for the settling time: one
// without a complete event line by then is taken as its writer left it.
static bool printout_settled(FILE *fp)
{
    struct stat status;
    if (fstat(fileno(fp), &status) != 0)
        return false;
    WallClockReading now;
    platform_read_wall_clock(&now);
    const int64_t now_ms = now.utc_seconds * 1000 + now.milliseconds;
    const int64_t changed_ms = static_cast<int64_t>(status.st_mtim.tv_sec) * 1000 +
                               status.st_mtim.tv_nsec / 1000000;
    return now_ms - changed_ms >= PRINTOUT_SETTLE_MS;
}

// True when the event line found in the open printout is not complete and
// the printout changed within the settling time: its writer may be at it.
static bool event_line_awaited(FILE *fp, EventLine found)
{
    return (found == EVENT_LINE_MISSING || found == EVENT_LINE_UNENDED) && !printout_settled(fp);
}

// True for a printout still being written: it can be read, holds no complete
// event line yet and changed within the settling time. It is left as it is,
// not even claimed, so that its writer can go on with it.
static bool printout_in_progress(const char *path, bool summary)
{
    FILE *fp = platform_open_exclusive(path, "r");
    if (fp == nullptr)
        return false;   // the claim and the read report what is wrong
    char line[PRINTOUT_LINE_SIZE];
    PrtHemispheres hemispheres = {false, false};
    const EventLine found = read_event_line(fp, summary, line, &hemispheres);
    const bool in_progress = event_line_awaited(fp, found);
    fclose(fp);
    return in_progress;
}

// Reads the claimed file at path: the header, then the first event line. A
// file without a complete event line is READ_IN_PROGRESS until it has
// settled. Then an event line without its line end is read as it stands (its
// writer ended the file there), and a file without an event line is taken
// without an event and with a warning that names it as shown_path. An event
// line that cannot be a time and a place gives no event (with a warning).
static ReadOutcome read_printout(const char *path, const char *shown_path, bool summary)
{
    FILE *fp = platform_open_exclusive(path, "r");
    if (fp == nullptr)
        return READ_UNREADABLE;
    char line[PRINTOUT_LINE_SIZE];
    PrtHemispheres hemispheres = {false, false};
    const EventLine found = read_event_line(fp, summary, line, &hemispheres);
    const bool in_progress = event_line_awaited(fp, found);
    fclose(fp);
    if (found == EVENT_LINE_READ_ERROR)
        return READ_UNREADABLE;
    if (in_progress)
        return READ_IN_PROGRESS;
    if (found == EVENT_LINE_MISSING) {
        console_printf("WARNING: Incomplete printout removed: %s\n", shown_path);
        return READ_TAKEN;
    }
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
static ReadOutcome take_printout(const char *path, const char *shown_path, bool summary)
{
    ReadOutcome outcome = read_printout(path, shown_path, summary);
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
// READ_UNREADABLE when it was left where it is (gone, skipped, still being
// written, or given back for the next scan).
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
    const bool summary = is_summary_name(name);
    if (printout_in_progress(path, summary))
        return READ_UNREADABLE;
    char claimed[MAP_PATH_SIZE + 64];
    if (platform_claim_file(path, claimed, sizeof claimed) != 0) {
        if (errno != ENOENT && note_file(name, true))
            console_printf("WARNING: Unable to claim printout, skipped: %s\n", path);
        return READ_UNREADABLE;
    }
    ReadOutcome outcome = take_printout(claimed, path, summary);
    if (outcome == READ_TAKEN) {
        forget_file(name);
        return outcome;
    }
    // Not read: give the file back under its own name for the next scan.
    if (rename(claimed, path) != 0)
        console_printf("WARNING: Unable to restore printout: %s\n", claimed);
    if (outcome == READ_UNREADABLE && note_file(name, false))
        console_printf("WARNING: Unable to read printout, will retry: %s\n", path);
    return outcome == READ_IN_PROGRESS ? READ_UNREADABLE : outcome;
}

// True for a name that a claim gave (a printout not deleted after reading,
// or claimed by another reader): never taken again, whatever the mask.
static bool is_claimed_name(const char *name)
{
    size_t length = strlen(name);
    return length >= CLAIMED_SUFFIX_LENGTH &&
           strcmp(name + length - CLAIMED_SUFFIX_LENGTH, CLAIMED_SUFFIX) == 0;
}

// The event directory could not be read at the last scan, and when that was
// last reported (monotonic clock).
static bool directory_unreadable = false;
static int64_t directory_reported_ms = 0;

// Reports the unreadable event directory at once when it was readable
// before, else at most once a period.
static void report_unreadable_directory(void)
{
    const int64_t now = platform_monotonic_ms();
    if (directory_unreadable && now - directory_reported_ms < DIRECTORY_WARNING_PERIOD_MS)
        return;
    console_printf("WARNING: Unable to read event directory: %s\n", map_settings.event_dir);
    directory_unreadable = true;
    directory_reported_ms = now;
}

int16_t scan_event_directory(void)
{
    char pattern[MAP_PATH_SIZE + EVENT_MASK_SIZE + 1];
    int length = snprintf(pattern, sizeof pattern, "%s/%s", map_settings.event_dir,
                          map_settings.event_mask);
    if (length < 0 || static_cast<size_t>(length) >= sizeof pattern)
        return SCAN_NOTHING;
    DirSearchResult found = {nullptr, 0};
    const int count = platform_dir_search(pattern, &found);
    if (count < 0) {
        report_unreadable_directory();
        return SCAN_NO_DIRECTORY;
    }
    directory_unreadable = false;
    if (count == 0) {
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
