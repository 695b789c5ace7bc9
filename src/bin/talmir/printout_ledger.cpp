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
#include "printout_journal.h"

#include "console_printf.h"
#include "dirsearch.h"
#include "sharing.h"
#include "textio.h"
#include "wall_clock.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

// While saves fail, one is tried again this often, and the warning comes at
// most once in a period.
constexpr int64_t SAVE_RETRY_MS = 1000;
constexpr int64_t SAVE_WARNING_PERIOD_MS = 3600 * 1000;
// A name in the event directory, with its NUL (a file name has at most 255
// bytes; the claimed name too, or the claiming rename fails).
constexpr size_t NAME_ROOM = 256;
// At most this much of a printout's start, through its event line as it
// was when taken, is compared to tell a writer's appending from a rewrite.
constexpr int64_t HEAD_BYTES_MAX = 64 * 1024;

// One printout taken. Its event is in the list; saved says whether the
// database holds it already (the file could not be deleted after the save).
// Its file is in the event directory under its claimed name or, given back
// while saves fail, under its own name. Only the two names are held, in one
// small block, not whole paths: a backlog of thousands of printouts taken in
// one scan costs little memory.
struct NotedPrintout {
    char *names;           // own name, NUL, claimed name, NUL (malloc'ed)
    size_t claimed_room;   // bytes for the claimed name: also this process's claim
    PrintoutIdentity identity;
    bool saved;
    bool at_claimed;
    bool warned;   // that it could not be deleted
    bool head_known;      // head holds the fingerprint of the file's start
    int64_t head_bytes;   // how many bytes it covers
    uint64_t head;        // of its first bytes as taken (see is_taken_file)
};

static NotedPrintout *noted = nullptr;
static int noted_count = 0;
static int noted_capacity = 0;
// The block of names for the next printout noted, made by
// make_room_for_printout (nullptr when none is ready).
static char *spare_names = nullptr;
static size_t spare_size = 0;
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

static const char *own_name(const NotedPrintout *entry)
{
    return entry->names;
}

static char *claimed_name(const NotedPrintout *entry)
{
    return entry->names + strlen(entry->names) + 1;
}

// Writes the path of name in the event directory into path (size bytes), as
// the intake builds it. Returns false when it does not fit.
static bool event_dir_path(const char *name, char *path, size_t size)
{
    const int length = snprintf(path, size, "%s/%s", map_settings.event_dir, name);
    return length >= 0 && static_cast<size_t>(length) < size;
}

// The last component of path.
static const char *last_component(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}

// Notes the claimed path (a name in the event directory) as where the file
// of entry is now. Returns false when it does not fit its room.
static bool set_claimed_name(NotedPrintout *entry, const char *claimed)
{
    const char *name = last_component(claimed);
    if (strlen(name) >= entry->claimed_room)
        return false;
    memcpy(claimed_name(entry), name, strlen(name) + 1);
    return true;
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

// A file taken is known by its device and inode alone: a writer that goes
// on appending to the printout after its event line changes its size and
// time, not which file it is, and while the file is noted (claimed, or given
// back and still noted) its inode goes to no other file.
static bool same_identity(const PrintoutIdentity *a, const PrintoutIdentity *b)
{
    return a->device == b->device && a->inode == b->inode;
}

// How many bytes from a printout's start its fingerprint covers: those
// through its event line (head; its size when taken when not known), up to
// HEAD_BYTES_MAX.
static int64_t head_length(const PrintoutIdentity *identity, int64_t head)
{
    const int64_t length = head >= 0 && head <= identity->size ? head : identity->size;
    return length < HEAD_BYTES_MAX ? length : HEAD_BYTES_MAX;
}

// Writes into *fingerprint a hash (FNV-1a) of the first length bytes of
// the regular file at path. Returns false when they cannot all be read.
static bool head_fingerprint(const char *path, int64_t length, uint64_t *fingerprint)
{
    FILE *fp = platform_open_regular_exclusive(path);
    if (fp == nullptr)
        return false;
    uint64_t hash = 14695981039346656037ULL;
    int64_t left = length;
    unsigned char block[4096];
    while (left > 0) {
        const size_t wanted = left < static_cast<int64_t>(sizeof block) ? static_cast<size_t>(left)
                                                                         : sizeof block;
        const size_t got = fread(block, 1, wanted, fp);
        for (size_t i = 0; i < got; i++)
            hash = (hash ^ block[i]) * 1099511628211ULL;
        left -= static_cast<int64_t>(got);
        if (got < wanted)
            break;
    }
    fclose(fp);
    *fingerprint = hash;
    return left == 0;
}

// True when the file at path is the printout of entry: the same device and
// inode, and, once it changed since it was taken, still the same start
// through its event line, whatever its writer added after it. A file cut
// and written again in place (the same inode) with another event is not
// the one taken.
// When its start cannot be read, the inode alone tells.
static bool is_taken_file(const char *path, const NotedPrintout *entry)
{
    const PrintoutIdentity *taken = &entry->identity;
    PrintoutIdentity found;
    if (!read_printout_identity(path, &found) || !same_identity(&found, taken))
        return false;
    if (!entry->head_known || (found.size == taken->size &&
                               found.changed_seconds == taken->changed_seconds &&
                               found.changed_nanoseconds == taken->changed_nanoseconds))
        return true;
    if (found.size < entry->head_bytes)
        return false;
    uint64_t head = 0;
    return !head_fingerprint(path, entry->head_bytes, &head) || head == entry->head;
}

// Grows the array of noted printouts by one at least. Returns false when
// there is no memory for it.
static bool grow_noted(void)
{
    const int grown = noted_capacity ? noted_capacity * 2 : 16;
    void *bigger = realloc(noted, static_cast<size_t>(grown) * sizeof(NotedPrintout));
    if (bigger == nullptr)
        return false;
    noted = static_cast<NotedPrintout *>(bigger);
    noted_capacity = grown;
    return true;
}

bool make_room_for_printout(const char *name, const char *claimed)
{
    // The room for the claimed name fits this process's claim too, which
    // the file gets when it is given back and claimed again.
    size_t claimed_room = strlen(claimed) + 1;
    char ours[NAME_ROOM + 32];
    if (platform_claimed_name(name, ours, sizeof ours) == 0 && strlen(ours) >= claimed_room)
        claimed_room = strlen(ours) + 1;
    const size_t needed = strlen(name) + 1 + claimed_room;
    bool made = noted_count < noted_capacity || grow_noted();
    if (made && spare_size < needed) {
        void *bigger = realloc(spare_names, needed);
        made = bigger != nullptr;
        if (made) {
            spare_names = static_cast<char *>(bigger);
            spare_size = needed;
        }
    }
    if (!made) {
        end_map_plot();
        console_printf("ERROR: Out of memory.\n");
    }
    return made;
}

// Notes a printout with the block of names made ready for it. Returns the
// entry, or nullptr when no room was made for these names.
static NotedPrintout *note_printout(const char *name, const char *claimed,
                                    const PrintoutIdentity *identity)
{
    const size_t own_length = strlen(name);
    if (noted_count == noted_capacity || spare_names == nullptr ||
        spare_size < own_length + 2 + strlen(claimed))
        return nullptr;   // make_room_for_printout was not called or failed
    NotedPrintout *entry = &noted[noted_count++];
    memset(entry, 0, sizeof *entry);
    entry->names = spare_names;
    entry->claimed_room = spare_size - own_length - 1;
    spare_names = nullptr;
    spare_size = 0;
    memcpy(entry->names, name, own_length + 1);
    memcpy(claimed_name(entry), claimed, strlen(claimed) + 1);
    entry->identity = *identity;
    entry->at_claimed = true;
    return entry;
}

void note_taken_printout(const char *name, const char *claimed, const PrintoutIdentity *identity,
                         int64_t head)
{
    NotedPrintout *entry = note_printout(name, claimed, identity);
    char path[CLAIMED_PATH_SIZE];
    if (entry == nullptr || !event_dir_path(claimed, path, sizeof path))
        return;
    entry->head_bytes = head_length(identity, head);
    entry->head_known = head_fingerprint(path, entry->head_bytes, &entry->head);
}

// Lets go of the memory of the noted printouts that are no longer there: all
// of it once none is left, else the array's room beyond twice their number,
// so that a display does not keep the peak of a backlog.
static void fit_noted_memory(void)
{
    if (noted_count == 0) {
        free(noted);
        noted = nullptr;
        noted_capacity = 0;
        free(spare_names);
        spare_names = nullptr;
        spare_size = 0;
        return;
    }
    if (noted_capacity <= 16 || noted_capacity < 4 * noted_count)
        return;
    const int fitted = 2 * noted_count > 16 ? 2 * noted_count : 16;
    void *smaller = realloc(noted, static_cast<size_t>(fitted) * sizeof(NotedPrintout));
    if (smaller != nullptr) {
        noted = static_cast<NotedPrintout *>(smaller);
        noted_capacity = fitted;
    }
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

bool printout_noted(const char *name)
{
    if (noted_listable == 0)
        return false;
    for (int i = 0; i < noted_count; i++) {
        const NotedPrintout *entry = &noted[i];
        if (entry->at_claimed) {
            if (strcmp(claimed_name(entry), name) == 0)
                return true;
            continue;
        }
        char path[MAP_PATH_SIZE];
        if (strcmp(own_name(entry), name) == 0 && event_dir_path(name, path, sizeof path) &&
            is_taken_file(path, entry))
            return true;
    }
    return false;
}

// The journal's line of the index-th noted printout.
static bool journal_entry_of(int index, JournalEntry *line)
{
    const NotedPrintout *entry = &noted[index];
    line->saved = entry->saved;
    line->identity = entry->identity;
    return event_dir_path(own_name(entry), line->path, sizeof line->path) &&
           event_dir_path(claimed_name(entry), line->claimed, sizeof line->claimed);
}

static bool write_journal(const DatabaseIdentity *old, const DatabaseIdentity *fresh)
{
    return write_printout_journal(old, fresh, noted_count, journal_entry_of);
}

// Deletes the file of a printout whose event is saved. Returns true when it
// is gone; a file under its own name that is another file now (a new
// printout) is left to be taken.
static bool delete_saved_printout(NotedPrintout *entry)
{
    char path[MAP_PATH_SIZE];
    char claimed[CLAIMED_PATH_SIZE];
    if (!event_dir_path(own_name(entry), path, sizeof path) ||
        !event_dir_path(claimed_name(entry), claimed, sizeof claimed))
        return true;   // cannot be: the intake built both paths
    if (!entry->at_claimed) {
        if (platform_claim_file(path, claimed, sizeof claimed) != 0)
            return errno == ENOENT;
        if (!is_taken_file(claimed, entry) || !set_claimed_name(entry, claimed)) {
            if (platform_rename_noreplace(claimed, path) != 0)
                console_printf("WARNING: Unable to restore printout: %s\n", claimed);
            return !is_taken_file(path, entry);
        }
        entry->at_claimed = true;
    }
    // unlink, not remove: whatever took the name meanwhile, no directory goes.
    if (unlink(claimed) == 0 || errno == ENOENT)
        return true;
    if (!entry->warned)
        console_printf("WARNING: Unable to delete printout: %s\n", claimed);
    entry->warned = true;
    return false;
}

// Deletes every noted printout whose event is saved; those that cannot be
// deleted stay noted (with the journal, which names them).
static void delete_noted_printouts(void)
{
    int kept = 0;
    for (int i = 0; i < noted_count; i++) {
        if (!noted[i].saved || !delete_saved_printout(&noted[i]))
            noted[kept++] = noted[i];
        else
            free(noted[i].names);
    }
    noted_count = kept;
    fit_noted_memory();
    count_listable_printouts();
    if (noted_count == 0)
        remove_printout_journal();
}

// After a failed save: the printouts whose events it did not store go back
// under their own names (one whose name was taken meanwhile by a new file
// stays claimed). Then the warning, when saves begin to fail and at most
// once a period after that.
static void give_back_noted_printouts(bool final)
{
    for (int i = 0; i < noted_count; i++) {
        NotedPrintout *entry = &noted[i];
        char path[MAP_PATH_SIZE];
        char claimed[CLAIMED_PATH_SIZE];
        char ours[CLAIMED_PATH_SIZE];
        if (entry->saved || !entry->at_claimed ||
            !event_dir_path(own_name(entry), path, sizeof path) ||
            !event_dir_path(claimed_name(entry), claimed, sizeof claimed))
            continue;
        if (platform_claimed_name(path, ours, sizeof ours) == 0 &&
            platform_rename_noreplace(claimed, path) == 0) {
            set_claimed_name(entry, ours);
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
                char journal[JOURNAL_PATH_SIZE];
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
        remove_printout_journal();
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

// The name that path gives in the event directory: what follows the
// directory and its '/', one whole file name. nullptr when path names no
// file right in the directory.
static const char *name_in_event_dir(const char *path)
{
    const size_t directory_length = strlen(map_settings.event_dir);
    if (strncmp(path, map_settings.event_dir, directory_length) != 0 ||
        path[directory_length] != '/')
        return nullptr;
    const char *name = path + directory_length + 1;
    const size_t length = strlen(name);
    if (length == 0 || length >= NAME_ROOM || strchr(name, '/') != nullptr ||
        strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
        return nullptr;
    return name;
}

// True when a journal entry names a printout as the intake takes one: its
// own name in the event directory, matching the mask, and its claimed name
// the one a claim gives that name there. The names go into *own and
// *claimed_at.
static bool names_a_printout(const char *path, const char *claimed, const char **own,
                             const char **claimed_at)
{
    *own = name_in_event_dir(path);
    *claimed_at = name_in_event_dir(claimed);
    char original[NAME_ROOM];
    long owner = 0;
    return *own != nullptr && *claimed_at != nullptr &&
           platform_wildcard_match(map_settings.event_mask, *own) &&
           platform_parse_claimed_name(*claimed_at, original, sizeof original, &owner) == 0 &&
           strcmp(original, *own) == 0;
}

// What a journal entry's file is under one of its names: not there (no file,
// or another one), a regular file, or something else with its identity.
enum EntryFile { ENTRY_FILE_ABSENT, ENTRY_FILE_REGULAR, ENTRY_FILE_OTHER };

static EntryFile entry_file_at(const char *path, const PrintoutIdentity *identity)
{
    struct stat status;
    if (lstat(path, &status) != 0 || static_cast<uint64_t>(status.st_dev) != identity->device ||
        static_cast<uint64_t>(status.st_ino) != identity->inode)
        return ENTRY_FILE_ABSENT;
    return S_ISREG(status.st_mode) ? ENTRY_FILE_REGULAR : ENTRY_FILE_OTHER;
}

// Acts on one entry of a whole journal: with held (the database found holds
// its event), the printout's file is deleted, or noted as saved when it
// cannot be. Only a regular file of the event directory, whose own name
// matches the mask and whose claimed name is of a claim's form, is touched;
// an entry that names anything else is left alone with a warning.
static void act_on_journal_entry(const JournalEntry *line, bool held)
{
    const char *path = line->path;
    const char *claimed = line->claimed;
    const PrintoutIdentity *identity = &line->identity;
    const char *own = nullptr;
    const char *claimed_at = nullptr;
    if (!names_a_printout(path, claimed, &own, &claimed_at)) {
        console_printf("WARNING: Printout journal entry left alone: %s\n", path);
        return;
    }
    if (!held)
        return;
    // The file is under its claimed name, or back under its own.
    const EntryFile at_claimed = entry_file_at(claimed, identity);
    const EntryFile at_own =
        at_claimed == ENTRY_FILE_ABSENT ? entry_file_at(path, identity) : ENTRY_FILE_ABSENT;
    if (at_claimed == ENTRY_FILE_OTHER || at_own == ENTRY_FILE_OTHER) {
        console_printf("WARNING: Printout journal entry left alone: %s\n", path);
        return;
    }
    if (at_claimed == ENTRY_FILE_ABSENT && at_own == ENTRY_FILE_ABSENT)
        return;   // deleted before the run died, or another file now
    // Both names are shorter than NAME_ROOM; the rest is room for the claim
    // this process gives the file should it be claimed again.
    char names[2 * NAME_ROOM + 32];
    const size_t own_length = strlen(own);
    memcpy(names, own, own_length + 1);
    memcpy(names + own_length + 1, claimed_at, strlen(claimed_at) + 1);
    NotedPrintout entry = {names, sizeof names - own_length - 1, *identity, true,
                           at_claimed == ENTRY_FILE_REGULAR, false, false, 0, 0};
    if (delete_saved_printout(&entry) || !make_room_for_printout(own, claimed_name(&entry)))
        return;
    NotedPrintout *kept = note_printout(own, claimed_name(&entry), identity);
    if (kept != nullptr) {
        kept->saved = true;
        kept->at_claimed = entry.at_claimed;
        kept->warned = entry.warned;
    }
}

void settle_printout_journal(const DatabaseIdentity *found)
{
    char journal[JOURNAL_PATH_SIZE];
    journal_name(journal, sizeof journal);
    // Opened only when it is a regular file: a FIFO would block the start.
    FILE *fp = platform_open_regular_exclusive(journal);
    if (fp == nullptr && errno == ENOENT)
        return;
    const bool whole = fp != nullptr && read_printout_journal(fp, found, nullptr);
    if (whole) {
        rewind(fp);
        read_printout_journal(fp, found, act_on_journal_entry);
    }
    if (fp != nullptr)
        fclose(fp);
    if (!whole)
        keep_printout_journal_aside(journal);
    count_listable_printouts();
    // The journal may name as new a temporary file that the run left, whose
    // inode the next save would take over by writing it again: from now on
    // it names only the database found, and only for the printouts that
    // could not be deleted.
    if (noted_count == 0 || !write_journal(found, found))
        remove_printout_journal();
}

bool save_noted_printouts_once(void)
{
    return save_database_with_journal(false);
}
