// The event directory poll: PRT printouts and .evt/.evl summaries found in
// the directory are claimed by a rename and read; only the first event of
// each file is taken, and the file is deleted once a save holds the event
// (printout_ledger.cpp). A printout without a complete event line is left to
// its writer until it has not changed for a minute. An event directory that
// cannot be read, and printouts that cannot be, are reported, again at most
// hourly; entries that are no regular files are reported once.
#include "event_intake.h"
#include "event_list.h"
#include "map_settings.h"
#include "printout_ledger.h"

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
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

constexpr size_t PRINTOUT_LINE_SIZE = 255;   // 254 characters a line
constexpr char SUMMARY_HEADER[] = "    DATE     ORIGIN-TIME";
constexpr size_t SUMMARY_HEADER_LENGTH = 24;
constexpr char CLAIMED_SUFFIX[] = ".claimed";
constexpr size_t CLAIMED_SUFFIX_LENGTH = 8;
constexpr char CLAIMED_MASK[] = "*.claimed";
// A printout without a complete event line is left alone until it has not
// changed for this long; then its writer is taken to have ended it there.
constexpr int64_t PRINTOUT_SETTLE_MS = 60 * 1000;
// While the event directory, or a printout, cannot be read, it is reported
// at most this often.
constexpr int64_t DIRECTORY_WARNING_PERIOD_MS = 3600 * 1000;
constexpr int64_t PRINTOUT_WARNING_PERIOD_MS = 3600 * 1000;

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

// Names whose warning was given: those that cannot be read or claimed (or
// whose name is too long) again after an hour, those that are no regular
// files not while they stay. A name is forgotten once it is neither in the
// directory nor within its hour.
enum NameWarning { WARNED_UNREADABLE, WARNED_NOT_REGULAR };
struct WarnedName {
    char name[256];
    NameWarning kind;
    int64_t warned_ms;    // monotonic clock
    uint64_t seen_scan;   // the last scan that met the name
};
static WarnedName *warned_names = nullptr;
static int warned_count = 0;
static int warned_capacity = 0;
static uint64_t scan_number = 0;

// True when the warning of kind for name is due now, noting it as given.
// Without room to note it, it is given each time.
static bool warning_due(const char *name, NameWarning kind)
{
    const int64_t now = platform_monotonic_ms();
    for (int i = 0; i < warned_count; i++) {
        WarnedName *warned = &warned_names[i];
        if (warned->kind != kind || strcmp(warned->name, name) != 0)
            continue;
        warned->seen_scan = scan_number;
        if (kind == WARNED_NOT_REGULAR || now - warned->warned_ms < PRINTOUT_WARNING_PERIOD_MS)
            return false;
        warned->warned_ms = now;
        return true;
    }
    if (warned_count == warned_capacity) {
        const int grown = warned_capacity ? warned_capacity * 2 : 16;
        void *bigger = realloc(warned_names, static_cast<size_t>(grown) * sizeof(WarnedName));
        if (bigger == nullptr)
            return true;
        warned_names = static_cast<WarnedName *>(bigger);
        warned_capacity = grown;
    }
    WarnedName *warned = &warned_names[warned_count++];
    snprintf(warned->name, sizeof warned->name, "%s", name);
    warned->kind = kind;
    warned->warned_ms = now;
    warned->seen_scan = scan_number;
    return true;
}

// Forgets the names that this scan did not meet, unless their hour still runs.
static void forget_names_gone(void)
{
    const int64_t now = platform_monotonic_ms();
    int kept = 0;
    for (int i = 0; i < warned_count; i++) {
        const WarnedName *warned = &warned_names[i];
        const bool hour_runs = warned->kind == WARNED_UNREADABLE &&
                               now - warned->warned_ms < PRINTOUT_WARNING_PERIOD_MS;
        if (warned->seen_scan == scan_number || hour_runs)
            warned_names[kept++] = *warned;
    }
    warned_count = kept;
}

static bool char_at(const char *line, short column, char letter)
{
    return strlen(line) > static_cast<size_t>(column) && line[column] == letter;
}

// The event of an event summary line, its year into *event_year. Returns
// false when the date, the time or the place is missing.
static bool read_summary_event(const char *line, EventRecord *record, int *event_year)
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
    *event_year = year;
    record->origin_time = date_to_epoch(static_cast<int16_t>(year), static_cast<int16_t>(month),
                                        static_cast<int16_t>(day), static_cast<int16_t>(hour),
                                        static_cast<int16_t>(minute), seconds);
    return record->origin_time != 0.0;
}

// The event of a PRT event line, its year into *event_year. Returns false
// when the date, the time or the place is missing.
static bool read_prt_event(const char *line, PrtHemispheres hemispheres, EventRecord *record,
                           int *event_year)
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
    *event_year = event.year;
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

// What became of one printout. TAKEN: its event is in the list, the file
// waits for the save; REMOVED: it held no event to take and is deleted;
// LEFT: left in the directory (gone, still being written, unreadable, given
// back for a later scan); FATAL: the list or the ledger ran out of memory.
enum ReadOutcome { READ_TAKEN, READ_REMOVED, READ_LEFT, READ_FATAL };

// What the look at a printout (before it is claimed, and once claimed)
// found. IN_PROGRESS: without a complete event line, not yet settled.
enum PrintoutState {
    PRINTOUT_COMPLETE,
    PRINTOUT_IN_PROGRESS,
    PRINTOUT_GONE,
    PRINTOUT_NOT_REGULAR,
    PRINTOUT_UNREADABLE
};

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

// Opens the printout at path for reading, without blocking on anything that
// is no regular file. Returns the stream, or nullptr with *state telling why.
static FILE *open_printout(const char *path, PrintoutState *state)
{
    FILE *fp = platform_open_regular_exclusive(path);
    if (fp == nullptr)
        *state = errno == ENOENT ? PRINTOUT_GONE
                 : errno == EINVAL ? PRINTOUT_NOT_REGULAR
                                   : PRINTOUT_UNREADABLE;
    return fp;
}

// Opens and reads the printout at path up to its event line (into line,
// PRINTOUT_LINE_SIZE bytes), the bytes read into *read_to (may be null).
// Returns COMPLETE with *found as found (a settled printout without a
// complete event line included), IN_PROGRESS for one without a complete
// event line that changed within the settling time, or why it could not be
// read.
static PrintoutState look_at_printout(const char *path, bool summary, char *line,
                                      PrtHemispheres *hemispheres, EventLine *found,
                                      int64_t *read_to = nullptr)
{
    PrintoutState state = PRINTOUT_COMPLETE;
    FILE *fp = open_printout(path, &state);
    if (fp == nullptr)
        return state;
    *found = read_event_line(fp, summary, line, hemispheres);
    if (read_to != nullptr)
        *read_to = static_cast<int64_t>(ftello(fp));
    const bool in_progress = event_line_awaited(fp, *found);
    fclose(fp);
    if (*found == EVENT_LINE_READ_ERROR)
        return PRINTOUT_UNREADABLE;
    return in_progress ? PRINTOUT_IN_PROGRESS : PRINTOUT_COMPLETE;
}

// Reads the claimed file at claimed and inserts its event. A file without a
// complete event line is IN_PROGRESS until it has settled. Then an event line
// without its line end is read as it stands (its writer ended the file
// there), and a file without an event line is REMOVED with a warning that
// names it as path. An event line that cannot be a time and a place, or whose
// year the database cannot store, gives no event (with a warning). The
// bytes read, through the event line, go into *head.
static PrintoutState read_claimed_printout(const char *claimed, const char *path, bool summary,
                                           ReadOutcome *outcome, int64_t *head)
{
    char line[PRINTOUT_LINE_SIZE];
    PrtHemispheres hemispheres = {false, false};
    EventLine found = EVENT_LINE_MISSING;
    const PrintoutState state =
        look_at_printout(claimed, summary, line, &hemispheres, &found, head);
    if (state != PRINTOUT_COMPLETE)
        return state;
    *outcome = READ_REMOVED;
    if (found == EVENT_LINE_MISSING) {
        console_printf("WARNING: Incomplete printout removed: %s\n", path);
        return state;
    }
    EventRecord record = {};
    int year = 0;
    bool read = summary ? read_summary_event(line, &record, &year)
                        : read_prt_event(line, hemispheres, &record, &year);
    if (!read || !event_values_valid(&record)) {
        console_printf("WARNING: No valid event in printout: %s\n", claimed);
        return state;
    }
    if (year < DATABASE_FIRST_YEAR || year > DATABASE_LAST_YEAR) {
        console_printf("WARNING: Event year %d cannot be stored, printout removed: %s\n", year,
                       path);
        return state;
    }
    warn_future_event(&record, path);
    *outcome = insert_event(&record) ? READ_TAKEN : READ_FATAL;
    return state;
}

// Gives a claimed printout back under its own name for a later scan.
static void give_back(const char *claimed, const char *path)
{
    if (platform_rename_noreplace(claimed, path) != 0)
        console_printf("WARNING: Unable to restore printout: %s\n", claimed);
}

// Reports a printout left in the directory, by its name and why.
static void report_left(const char *name, const char *path, PrintoutState state)
{
    if (state == PRINTOUT_NOT_REGULAR && warning_due(name, WARNED_NOT_REGULAR))
        console_printf("WARNING: Not a regular file, skipped: %s\n", path);
    if (state == PRINTOUT_UNREADABLE && warning_due(name, WARNED_UNREADABLE))
        console_printf("WARNING: Unable to read printout, will retry: %s\n", path);
}

// True for the .evt and .evl extensions, in any case.
static bool is_summary_name(const char *name)
{
    const char *dot = strrchr(name, '.');
    return dot != nullptr && (strcasecmp(dot + 1, "evt") == 0 || strcasecmp(dot + 1, "evl") == 0);
}

// Takes the printout claimed at claimed, whose own path is path (name its
// last component): its event into the list and the file into the ledger,
// which deletes it after the save; a file without an event is deleted now;
// one that cannot be taken is given back.
static ReadOutcome take_claimed_printout(const char *name, const char *path, const char *claimed)
{
    const char *slash = strrchr(claimed, '/');
    const char *claimed_name = slash != nullptr ? slash + 1 : claimed;
    if (!make_room_for_printout(name, claimed_name)) {
        give_back(claimed, path);
        return READ_FATAL;
    }
    ReadOutcome outcome = READ_LEFT;
    int64_t head = -1;
    const PrintoutState state =
        read_claimed_printout(claimed, path, is_summary_name(name), &outcome, &head);
    if (state != PRINTOUT_COMPLETE || outcome == READ_FATAL) {
        give_back(claimed, path);
        report_left(name, path, state);
        return outcome == READ_FATAL ? READ_FATAL : READ_LEFT;
    }
    if (outcome == READ_REMOVED) {
        if (unlink(claimed) != 0)
            console_printf("WARNING: Unable to delete printout: %s\n", claimed);
        return outcome;
    }
    PrintoutIdentity identity = {};
    read_printout_identity(claimed, &identity);
    note_taken_printout(name, claimed_name, &identity, head);
    return outcome;
}

// Looks at one entry of the event directory and takes it when it is a
// complete printout: checked (a regular file that can be read, with its
// event line) before it is claimed, so that only printouts are renamed.
static ReadOutcome handle_printout(const DirSearchEntry *entry)
{
    const char *name = entry->name;
    char path[MAP_PATH_SIZE];
    int length = snprintf(path, sizeof path, "%s/%s", map_settings.event_dir, name);
    if (length < 0 || static_cast<size_t>(length) >= sizeof path) {
        if (warning_due(name, WARNED_UNREADABLE))
            console_printf("WARNING: Printout name too long, skipped: %s\n", name);
        return READ_LEFT;
    }
    if (!entry->regular) {
        report_left(name, path, PRINTOUT_NOT_REGULAR);
        return READ_LEFT;
    }
    if (printout_noted(name))
        return READ_LEFT;   // taken and saved; its deletion is tried again
    char line[PRINTOUT_LINE_SIZE];
    PrtHemispheres hemispheres = {false, false};
    EventLine found = EVENT_LINE_MISSING;
    const PrintoutState state = look_at_printout(path, is_summary_name(name), line, &hemispheres,
                                                 &found);
    if (state != PRINTOUT_COMPLETE) {
        report_left(name, path, state);
        return READ_LEFT;
    }
    char claimed[MAP_PATH_SIZE + 64];
    if (platform_claim_file(path, claimed, sizeof claimed) != 0) {
        if (errno != ENOENT && warning_due(name, WARNED_UNREADABLE))
            console_printf("WARNING: Unable to claim printout, skipped: %s\n", path);
        return READ_LEFT;
    }
    return take_claimed_printout(name, path, claimed);
}

// True for a name that a claim gave: never taken by the scan, whatever the
// mask (those of a run that died are taken back at the first scan).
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

// True when the claim of the file at claimed, made by process owner, is
// left by a run that ended: no such process runs, or the one under its id
// started after the claim (its change time, which the claiming rename set).
static bool claimer_ended(const char *claimed, long owner)
{
    if (platform_claim_owner_gone(owner))
        return true;
    struct stat status;
    return lstat(claimed, &status) == 0 &&
           platform_process_started_after(owner, static_cast<int64_t>(status.st_ctim.tv_sec));
}

// Set once the printouts that a run which died left claimed were taken back.
static bool claimed_taken_back = false;

// Takes back the printouts that a run which died left claimed (under
// <name>.<pid>.claimed, their own name matching the mask): read as if just
// claimed. Sets *taken when an event came in. Returns false when the event
// list ran out of memory.
static bool take_back_claimed_printouts(bool *changed, bool *taken)
{
    char pattern[MAP_PATH_SIZE + sizeof CLAIMED_MASK + 1];
    int length = snprintf(pattern, sizeof pattern, "%s/%s", map_settings.event_dir, CLAIMED_MASK);
    DirSearchResult found = {nullptr, 0};
    if (length < 0 || static_cast<size_t>(length) >= sizeof pattern ||
        platform_dir_search(pattern, &found) < 0)
        return true;   // tried again at the next scan
    claimed_taken_back = true;
    bool fine = true;
    for (int i = 0; i < found.count && fine; i++) {
        char name[sizeof found.entries[i].name];
        long owner = 0;
        if (platform_parse_claimed_name(found.entries[i].name, name, sizeof name, &owner) != 0 ||
            !platform_wildcard_match(map_settings.event_mask, name))
            continue;
        char path[MAP_PATH_SIZE];
        char claimed[MAP_PATH_SIZE + 64];
        length = snprintf(path, sizeof path, "%s/%s", map_settings.event_dir, name);
        int claimed_length = snprintf(claimed, sizeof claimed, "%s/%s", map_settings.event_dir,
                                      found.entries[i].name);
        if (length < 0 || static_cast<size_t>(length) >= sizeof path || claimed_length < 0 ||
            static_cast<size_t>(claimed_length) >= sizeof claimed ||
            !claimer_ended(claimed, owner) || printout_noted(found.entries[i].name))
            continue;
        const ReadOutcome outcome = take_claimed_printout(name, path, claimed);
        fine = outcome != READ_FATAL;
        *changed = *changed || outcome == READ_TAKEN || outcome == READ_REMOVED;
        *taken = *taken || outcome == READ_TAKEN;
    }
    platform_dir_search_free(&found);
    return fine;
}

// Takes the printouts of one listing of the event directory (see
// take_back_claimed_printouts for changed and taken). Returns false when
// the event list ran out of memory.
static bool take_listed_printouts(const DirSearchResult *found, bool *changed, bool *taken)
{
    for (int i = 0; i < found->count; i++) {
        const char *name = found->entries[i].name;
        if (is_claimed_name(name))
            continue;
        // A printout left for the next scan brings nothing new: no redraw.
        const ReadOutcome outcome = handle_printout(&found->entries[i]);
        if (outcome == READ_FATAL)
            return false;
        *changed = *changed || outcome == READ_TAKEN || outcome == READ_REMOVED;
        *taken = *taken || outcome == READ_TAKEN;
    }
    return true;
}

int16_t scan_event_directory(void)
{
    // While saves fail, nothing is taken, so nothing is deleted.
    if (printouts_waiting_for_save())
        return SCAN_NOTHING;
    char pattern[MAP_PATH_SIZE + EVENT_MASK_SIZE + 1];
    int length = snprintf(pattern, sizeof pattern, "%s/%s", map_settings.event_dir,
                          map_settings.event_mask);
    if (length < 0 || static_cast<size_t>(length) >= sizeof pattern)
        return SCAN_NOTHING;
    scan_number++;
    bool changed = false;
    bool taken = false;
    bool fine = claimed_taken_back || take_back_claimed_printouts(&changed, &taken);
    DirSearchResult found = {nullptr, 0};
    const int count = fine ? platform_dir_search_any(pattern, &found) : 0;
    if (count < 0)
        report_unreadable_directory();
    else
        directory_unreadable = false;
    if (count > 0)
        fine = take_listed_printouts(&found, &changed, &taken);
    platform_dir_search_free(&found);
    if (count >= 0)
        forget_names_gone();
    // The events taken are saved before their printouts go; a scan that ran
    // out of memory saves those it took too.
    if (taken)
        checkpoint_event_database();
    if (!fine)
        return SCAN_FAILED;
    if (count < 0)
        return SCAN_NO_DIRECTORY;
    return changed ? SCAN_NEW_EVENTS : SCAN_NOTHING;
}
