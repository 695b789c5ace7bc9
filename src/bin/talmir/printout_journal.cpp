// The printout journal's file: a title line, the database file before and
// after the save ("old" and "new", device and inode), one line per printout
// (its flag, identity, and own and claimed paths in hexadecimal, so that any
// name is one word) and an end line. A journal without its end line, or
// with any other line, is not whole and is acted on in no part.
#include "printout_journal.h"

#include "console_printf.h"
#include "sharing.h"
#include "textio.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

constexpr char JOURNAL_SUFFIX[] = ".taken";
constexpr char JOURNAL_TITLE[] = "TALMIR printouts taken";
constexpr char JOURNAL_END[] = "end";
constexpr char TEMPORARY_SUFFIX[] = ".tmp";
// A damaged journal is kept aside as <journal>.bad, then .bad1 to .bad99.
constexpr char KEPT_SUFFIX[] = ".bad";
constexpr int KEPT_NAMES = 100;

void journal_name(char *journal, size_t size)
{
    // Beside the file that is saved, as its temporary file is, not beside a
    // link to it: written where the database is, and found whatever name
    // reaches the database.
    snprintf(journal, size, "%s%s", event_database_file(), JOURNAL_SUFFIX);
}

// Writes text as hexadecimal digits.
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

static bool write_entry(FILE *fp, const JournalEntry *entry)
{
    const PrintoutIdentity *id = &entry->identity;
    return platform_printf(fp, "%c %" PRIu64 " %" PRIu64 " %" PRId64 " %" PRId64 " %" PRId64 " ",
                           entry->saved ? 'S' : 'N', id->device, id->inode, id->size,
                           id->changed_seconds, id->changed_nanoseconds) == 0 &&
           write_hex(fp, entry->path) && platform_printf(fp, " ") == 0 &&
           write_hex(fp, entry->claimed) && platform_printf(fp, "\n") == 0;
}

bool write_printout_journal(const DatabaseIdentity *old, const DatabaseIdentity *fresh, int count,
                            bool (*entry_of)(int index, JournalEntry *entry))
{
    char journal[JOURNAL_PATH_SIZE];
    char temporary[sizeof journal + sizeof TEMPORARY_SUFFIX];
    journal_name(journal, sizeof journal);
    snprintf(temporary, sizeof temporary, "%s%s", journal, TEMPORARY_SUFFIX);
    FILE *fp = create_save_file(temporary, "w");
    if (fp == nullptr)
        return false;
    bool written =
        platform_printf(fp, "%s\nold %" PRIu64 " %" PRIu64 "\nnew %" PRIu64 " %" PRIu64 "\n",
                        JOURNAL_TITLE, old->device, old->inode, fresh->device, fresh->inode) == 0;
    static JournalEntry entry;   // two whole paths: not on the stack
    for (int i = 0; i < count && written; i++)
        written = entry_of(i, &entry) && write_entry(fp, &entry);
    written = written && platform_printf(fp, "%s\n", JOURNAL_END) == 0 &&
              platform_flush(fp) == 0 && fsync(fileno(fp)) == 0;
    if (platform_close(fp) != 0)
        written = false;
    if (!written || rename(temporary, journal) != 0) {
        unlink(temporary);
        return false;
    }
    return true;
}

void remove_printout_journal(void)
{
    char journal[JOURNAL_PATH_SIZE];
    journal_name(journal, sizeof journal);
    unlink(journal);
}

// One printout line of the journal into *entry. Returns false for a line
// that is none.
static bool parse_entry(const char *line, JournalEntry *entry)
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
    entry->saved = flag == 'S';
    return read_hex(path, static_cast<size_t>(blank - path), entry->path, sizeof entry->path) &&
           read_hex(claimed, claimed_length, entry->claimed, sizeof entry->claimed);
}

static bool same_database(const DatabaseIdentity *a, const DatabaseIdentity *b)
{
    return a->device == b->device && a->inode == b->inode;
}

bool read_printout_journal(FILE *fp, const DatabaseIdentity *found,
                           void (*act)(const JournalEntry *entry, bool held))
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
    static JournalEntry entry;   // two whole paths: not on the stack
    while (header && getline(&line, &capacity, fp) > 0) {
        if (strncmp(line, JOURNAL_END, sizeof JOURNAL_END - 1) == 0) {
            whole = true;
            break;
        }
        if (!parse_entry(line, &entry))
            break;
        if (act != nullptr)
            act(&entry, same_database(found, &fresh) ||
                            (entry.saved && same_database(found, &old)));
    }
    const bool read_error = ferror(fp) != 0;
    free(line);
    return whole && !read_error;
}

void keep_printout_journal_aside(const char *journal)
{
    char kept[JOURNAL_PATH_SIZE + sizeof KEPT_SUFFIX + 2];
    for (int number = 0; number < KEPT_NAMES; number++) {
        const int length =
            number == 0 ? snprintf(kept, sizeof kept, "%s%s", journal, KEPT_SUFFIX)
                        : snprintf(kept, sizeof kept, "%s%s%d", journal, KEPT_SUFFIX, number);
        if (length < 0 || static_cast<size_t>(length) >= sizeof kept)
            break;
        if (platform_rename_noreplace(journal, kept) == 0) {
            console_printf("WARNING: Damaged printout journal %s kept as: %s\n", journal, kept);
            return;
        }
        if (errno != EEXIST)
            break;
    }
    console_printf("WARNING: Damaged printout journal %s could not be kept aside\n", journal);
}
