// The printouts taken into the event list and not yet deleted, and the saves
// that take them along: the database is written in full into its temporary
// file, the journal <database>.taken names the printouts and the identity
// (device and inode) of that file, the file is renamed over the database,
// and only then are the printouts deleted and the journal removed. The
// database file that a restart finds tells which of the journal's printouts
// it holds: the new file all of them, the old one those saved before.
#include "printout_ledger.h"
#include "event_list.h"
#include "map_settings.h"

#include "console_printf.h"
#include "sharing.h"
#include "textio.h"
#include "wall_clock.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

constexpr char JOURNAL_SUFFIX[] = ".taken";
constexpr char JOURNAL_TITLE[] = "TALMIR printouts taken";
constexpr char JOURNAL_END[] = "end";
// While saves fail, one is tried again this often, and the warning comes at
// most once in a period.
constexpr int64_t SAVE_RETRY_MS = 1000;
constexpr int64_t SAVE_WARNING_PERIOD_MS = 3600 * 1000;
constexpr size_t CLAIMED_PATH_SIZE = MAP_PATH_SIZE + 64;

// One printout taken. Its event is in the list; saved says whether the
// database holds it already (the file could not be deleted after the save).
// Its file is at claimed or, given back while saves fail, at path.
struct NotedPrintout {
    char path[MAP_PATH_SIZE];
    char claimed[CLAIMED_PATH_SIZE];
    PrintoutIdentity identity;
    bool saved;
    bool at_claimed;
    bool warned;   // that it could not be deleted
};

static NotedPrintout *noted = nullptr;
static int noted_count = 0;
static int noted_capacity = 0;
// How many noted printouts a listing of the event directory can meet: those
// under their own names, and those saved but not deleted (at the first scan,
// the take-back of claimed files meets those that the journal named). The
// printouts taken since the last save are under claimed names that no
// listing looks for again, so a scan that takes a backlog of printouts does
// not look through them for each one.
static int noted_listable = 0;

static bool saves_failing = false;
static int64_t save_failure_reported_ms = 0;
static int64_t next_save_retry_ms = 0;

static void journal_name(char *journal, size_t size)
{
    snprintf(journal, size, "%s%s", map_settings.event_database, JOURNAL_SUFFIX);
}

bool read_printout_identity(const char *path, PrintoutIdentity *identity)
{
    struct stat status;
    if (lstat(path, &status) != 0)
        return false;
    identity->device = static_cast<uint64_t>(status.st_dev);
    identity->inode = static_cast<uint64_t>(status.st_ino);
    identity->size = static_cast<int64_t>(status.st_size);
    identity->changed_seconds = static_cast<int64_t>(status.st_mtim.tv_sec);
    identity->changed_nanoseconds = static_cast<int64_t>(status.st_mtim.tv_nsec);
    return true;
}

static bool same_identity(const PrintoutIdentity *a, const PrintoutIdentity *b)
{
    return a->device == b->device && a->inode == b->inode && a->size == b->size &&
           a->changed_seconds == b->changed_seconds &&
           a->changed_nanoseconds == b->changed_nanoseconds;
}

// True when the file at path is the one of identity.
static bool is_same_file(const char *path, const PrintoutIdentity *identity)
{
    PrintoutIdentity found;
    return read_printout_identity(path, &found) && same_identity(&found, identity);
}

bool make_room_for_printout(void)
{
    if (noted_count < noted_capacity)
        return true;
    const int grown = noted_capacity ? noted_capacity * 2 : 16;
    void *bigger = realloc(noted, static_cast<size_t>(grown) * sizeof(NotedPrintout));
    if (bigger == nullptr) {
        end_map_plot();
        console_printf("ERROR: Out of memory.\n");
        return false;
    }
    noted = static_cast<NotedPrintout *>(bigger);
    noted_capacity = grown;
    return true;
}

void note_taken_printout(const char *path, const char *claimed, const PrintoutIdentity *identity)
{
    if (noted_count == noted_capacity)
        return;   // make_room_for_printout was not called or failed
    NotedPrintout *entry = &noted[noted_count++];
    memset(entry, 0, sizeof *entry);
    snprintf(entry->path, sizeof entry->path, "%s", path);
    snprintf(entry->claimed, sizeof entry->claimed, "%s", claimed);
    entry->identity = *identity;
    entry->at_claimed = true;
}

// Counts the noted printouts that a listing can meet, after their places or
// their saved marks changed.
static void count_listable_printouts(void)
{
    noted_listable = 0;
    for (int i = 0; i < noted_count; i++)
        if (!noted[i].at_claimed || noted[i].saved)
            noted_listable++;
}

bool printout_noted(const char *path)
{
    if (noted_listable == 0)
        return false;
    for (int i = 0; i < noted_count; i++) {
        const NotedPrintout *entry = &noted[i];
        if (entry->at_claimed ? strcmp(entry->claimed, path) == 0
                              : strcmp(entry->path, path) == 0 &&
                                    is_same_file(path, &entry->identity))
            return true;
    }
    return false;
}

// Writes text as hexadecimal digits, so that any name fits one word.
static bool write_hex(FILE *fp, const char *text)
{
    for (const char *c = text; *c != '\0'; c++)
        if (platform_printf(fp, "%02x", static_cast<unsigned char>(*c)) != 0)
            return false;
    return true;
}

// The value of a hexadecimal digit, or -1 for any other character.
static int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Reads a word of length hexadecimal digits into text (size bytes). Returns
// false when it is not one, holds a NUL or does not fit.
static bool read_hex(const char *word, size_t length, char *text, size_t size)
{
    if (length % 2 != 0 || length / 2 >= size)
        return false;
    for (size_t i = 0; i < length; i += 2) {
        const int high = hex_digit(word[i]);
        const int low = hex_digit(word[i + 1]);
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return false;
        text[i / 2] = static_cast<char>(high * 16 + low);
    }
    text[length / 2] = '\0';
    return length > 0;
}

// Writes the journal: the database file as it is (old, which holds the
// events of the saved printouts) and as it will be (fresh, which holds all
// of them), then every noted printout. Written through a temporary file and
// flushed to the disk before it takes the journal's name, so that a journal
// is always whole. Returns false when it could not be written.
static bool write_journal(const DatabaseIdentity *old, const DatabaseIdentity *fresh)
{
    char journal[MAP_PATH_SIZE + sizeof JOURNAL_SUFFIX];
    char temporary[sizeof journal + 4];
    journal_name(journal, sizeof journal);
    snprintf(temporary, sizeof temporary, "%s.tmp", journal);
    FILE *fp = platform_open_exclusive(temporary, "w");
    if (fp == nullptr)
        return false;
    bool written =
        platform_printf(fp, "%s\nold %" PRIu64 " %" PRIu64 "\nnew %" PRIu64 " %" PRIu64 "\n",
                        JOURNAL_TITLE, old->device, old->inode, fresh->device, fresh->inode) == 0;
    for (int i = 0; i < noted_count && written; i++) {
        const NotedPrintout *entry = &noted[i];
        const PrintoutIdentity *id = &entry->identity;
        written = platform_printf(fp, "%c %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64
                                      " %" PRId64 " ",
                                  entry->saved ? 'S' : 'N', id->device, id->inode, id->size,
                                  id->changed_seconds, id->changed_nanoseconds) == 0 &&
                  write_hex(fp, entry->path) && platform_printf(fp, " ") == 0 &&
                  write_hex(fp, entry->claimed) && platform_printf(fp, "\n") == 0;
    }
    written = written && platform_printf(fp, "%s\n", JOURNAL_END) == 0 &&
              platform_flush(fp) == 0 && fsync(fileno(fp)) == 0;
    if (platform_close(fp) != 0)
        written = false;
    if (!written || rename(temporary, journal) != 0) {
        remove(temporary);
        return false;
    }
    return true;
}

static void remove_journal(void)
{
    char journal[MAP_PATH_SIZE + sizeof JOURNAL_SUFFIX];
    journal_name(journal, sizeof journal);
    remove(journal);
}

// Deletes the file of a printout whose event is saved. Returns true when it
// is gone; a file under its own name that is another file now (a new
// printout) is left to be taken.
static bool delete_saved_printout(NotedPrintout *entry)
{
    if (!entry->at_claimed) {
        char claimed[CLAIMED_PATH_SIZE];
        if (platform_claim_file(entry->path, claimed, sizeof claimed) != 0)
            return errno == ENOENT;
        if (!is_same_file(claimed, &entry->identity)) {
            if (platform_rename_noreplace(claimed, entry->path) != 0)
                console_printf("WARNING: Unable to restore printout: %s\n", claimed);
            return true;
        }
        snprintf(entry->claimed, sizeof entry->claimed, "%s", claimed);
        entry->at_claimed = true;
    }
    if (remove(entry->claimed) == 0 || errno == ENOENT)
        return true;
    if (!entry->warned)
        console_printf("WARNING: Unable to delete printout: %s\n", entry->claimed);
    entry->warned = true;
    return false;
}

// Deletes every noted printout whose event is saved; those that cannot be
// deleted stay noted (with the journal, which names them).
static void delete_noted_printouts(void)
{
    int kept = 0;
    for (int i = 0; i < noted_count; i++)
        if (!noted[i].saved || !delete_saved_printout(&noted[i]))
            noted[kept++] = noted[i];
    noted_count = kept;
    count_listable_printouts();
    if (noted_count == 0)
        remove_journal();
}

// After a failed save: the printouts whose events it did not store go back
// under their own names (one whose name was taken meanwhile by a new file
// stays claimed). Then the warning, when saves begin to fail and at most
// once a period after that.
static void give_back_noted_printouts(bool final)
{
    for (int i = 0; i < noted_count; i++) {
        NotedPrintout *entry = &noted[i];
        if (entry->saved || !entry->at_claimed)
            continue;
        char claimed[CLAIMED_PATH_SIZE];
        if (platform_claimed_name(entry->path, claimed, sizeof claimed) == 0 &&
            platform_rename_noreplace(entry->claimed, entry->path) == 0) {
            snprintf(entry->claimed, sizeof entry->claimed, "%s", claimed);
            entry->at_claimed = false;
        }
    }
    count_listable_printouts();
    if (final)
        return;
    const int64_t now = platform_monotonic_ms();
    if (!saves_failing || now - save_failure_reported_ms >= SAVE_WARNING_PERIOD_MS) {
        console_printf("WARNING: Event database not saved yet: %s\n", map_settings.event_database);
        save_failure_reported_ms = now;
    }
    saves_failing = true;
    next_save_retry_ms = now + SAVE_RETRY_MS;
}

// Writes the database into its temporary file, then the journal of the
// noted printouts (none left when there are none), then puts the file in the
// database's place. Returns false, the database as it was, when a step
// failed (with final, after an ERROR).
static bool save_database_with_journal(bool final)
{
    StagedDatabase staged;
    if (!stage_event_database(final, &staged))
        return false;
    if (noted_count > 0) {
        DatabaseIdentity old = {0, 0};
        held_database_identity(&old);
        if (!write_journal(&old, &staged.identity)) {
            discard_staged_database(&staged);
            if (final) {
                char journal[MAP_PATH_SIZE + sizeof JOURNAL_SUFFIX];
                journal_name(journal, sizeof journal);
                console_printf("ERROR: Write error on file: %s\n", journal);
            }
            return false;
        }
    } else {
        // A journal naming a database that never took its place is
        // harmless: a restart finds the old database, which it does not name
        // as new. One left by a failed save goes before a save without
        // printouts, which could give its temporary file's inode to the
        // database.
        remove_journal();
    }
    return commit_event_database(&staged, final);
}

bool save_with_printouts(bool final)
{
    if (!save_database_with_journal(final)) {
        give_back_noted_printouts(final);
        return false;
    }
    saves_failing = false;
    for (int i = 0; i < noted_count; i++)
        noted[i].saved = true;
    delete_noted_printouts();
    return true;
}

bool printouts_waiting_for_save(void)
{
    if (!saves_failing) {
        // Saved, but not deleted at the last attempt: again now.
        if (noted_count > 0)
            delete_noted_printouts();
        return false;
    }
    if (platform_monotonic_ms() < next_save_retry_ms)
        return true;
    return !save_with_printouts(false);
}

bool checkpoint_event_database(void)
{
    return !event_database_loaded() || save_with_printouts(false);
}

bool finish_event_database(void)
{
    const bool saved = !event_database_loaded() || save_with_printouts(true);
    release_event_database();
    return saved;
}

void save_event_database(void)
{
    if (event_database_loaded())
        save_with_printouts(true);
}

// One printout line of the journal. Returns false for a line that is none.
static bool parse_journal_entry(const char *line, NotedPrintout *entry, char *section)
{
    char flag = 0;
    int consumed = 0;
    PrintoutIdentity *id = &entry->identity;
    if (sscanf(line, "%c %" SCNu64 " %" SCNu64 " %" SCNd64 " %" SCNd64 " %" SCNd64 " %n", &flag,
               &id->device, &id->inode, &id->size, &id->changed_seconds,
               &id->changed_nanoseconds, &consumed) != 6 ||
        consumed == 0 || (flag != 'S' && flag != 'N'))
        return false;
    const char *path = line + consumed;
    const char *blank = strchr(path, ' ');
    if (blank == nullptr)
        return false;
    const char *claimed = blank + 1;
    const size_t claimed_length = strcspn(claimed, "\r\n");
    *section = flag;
    return read_hex(path, static_cast<size_t>(blank - path), entry->path, sizeof entry->path) &&
           read_hex(claimed, claimed_length, entry->claimed, sizeof entry->claimed);
}

static bool same_database(const DatabaseIdentity *a, const DatabaseIdentity *b)
{
    return a->device == b->device && a->inode == b->inode;
}

// Reads the journal fp. Returns false when it is not whole; with act, the
// printouts named whose events the database as found holds are deleted
// (noted as saved when they cannot be).
static bool walk_journal(FILE *fp, const DatabaseIdentity *found, bool act)
{
    char *line = nullptr;
    size_t capacity = 0;
    DatabaseIdentity old = {0, 0}, fresh = {0, 0};
    bool whole = false;
    bool header = getline(&line, &capacity, fp) > 0 &&
                  strncmp(line, JOURNAL_TITLE, sizeof JOURNAL_TITLE - 1) == 0 &&
                  getline(&line, &capacity, fp) > 0 &&
                  sscanf(line, "old %" SCNu64 " %" SCNu64, &old.device, &old.inode) == 2 &&
                  getline(&line, &capacity, fp) > 0 &&
                  sscanf(line, "new %" SCNu64 " %" SCNu64, &fresh.device, &fresh.inode) == 2;
    while (header && getline(&line, &capacity, fp) > 0) {
        if (strncmp(line, JOURNAL_END, sizeof JOURNAL_END - 1) == 0) {
            whole = true;
            break;
        }
        NotedPrintout entry = {};
        char section = 0;
        if (!parse_journal_entry(line, &entry, &section))
            break;
        const bool held = same_database(found, &fresh) ||
                          (section == 'S' && same_database(found, &old));
        if (!act || !held)
            continue;
        // The file is under its claimed name, or back under its own.
        entry.saved = true;
        entry.at_claimed = is_same_file(entry.claimed, &entry.identity);
        if (!entry.at_claimed && !is_same_file(entry.path, &entry.identity))
            continue;
        if (!delete_saved_printout(&entry) && make_room_for_printout())
            noted[noted_count++] = entry;
    }
    free(line);
    return whole;
}

void settle_printout_journal(const DatabaseIdentity *found)
{
    char journal[MAP_PATH_SIZE + sizeof JOURNAL_SUFFIX];
    journal_name(journal, sizeof journal);
    FILE *fp = fopen(journal, "r");
    if (fp == nullptr)
        return;
    if (walk_journal(fp, found, false)) {
        rewind(fp);
        walk_journal(fp, found, true);
    }
    fclose(fp);
    count_listable_printouts();
    // The journal may name as new a temporary file that the run left, whose
    // inode the next save would take over by writing it again: from now on
    // it names only the database found, and only for the printouts that
    // could not be deleted.
    if (noted_count == 0 || !write_journal(found, found))
        remove_journal();
}

bool save_noted_printouts_once(void)
{
    return save_database_with_journal(false);
}
