// The printout journal <database>.taken: its name, its lines written and
// read, and a damaged one kept aside. When it is written and what a restart
// does with its entries is in printout_ledger.cpp.
#pragma once
#include <cstddef>
#include <cstdio>

#include "event_list.h"
#include "map_settings.h"
#include "printout_ledger.h"

constexpr size_t JOURNAL_PATH_SIZE = MAP_PATH_SIZE + 8;
constexpr size_t CLAIMED_PATH_SIZE = MAP_PATH_SIZE + 64;

// One printout of the journal: saved (S) when the database as it was before
// the save held its event already, else only the new one does (N).
struct JournalEntry {
    bool saved;
    PrintoutIdentity identity;
    char path[MAP_PATH_SIZE];          // its own path
    char claimed[CLAIMED_PATH_SIZE];   // the path its claim gave it
};

// Writes the journal's path (beside the database's file, where a link by
// its name leads) into journal (JOURNAL_PATH_SIZE bytes).
void journal_name(char *journal, size_t size);

// Writes the journal: the database file as it is (old) and as it will be
// (fresh), then count entries, the index-th filled in by entry_of (false
// when it cannot be). Written through a temporary file and flushed to the
// disk before it takes the journal's name, so that a journal is always
// whole. Returns false, no journal changed, when it could not be written.
bool write_printout_journal(const DatabaseIdentity *old, const DatabaseIdentity *fresh, int count,
                            bool (*entry_of)(int index, JournalEntry *entry));

// Removes the journal when there is one (never a directory of its name).
void remove_printout_journal(void);

// Reads the journal fp to its end line. With act, calls act for each entry,
// with held telling whether the database found (its identity) holds the
// entry's event. Returns false when the journal is not whole: no title, no
// end line, a line that is no entry, or a read error.
bool read_printout_journal(FILE *fp, const DatabaseIdentity *found,
                           void (*act)(const JournalEntry *entry, bool held));

// Gives a journal that cannot be read whole the first free name of
// <journal>.bad, <journal>.bad1 to .bad99, with "WARNING: Damaged printout
// journal %s kept as: %s", or "WARNING: Damaged printout journal %s could
// not be kept aside" when none could be given.
void keep_printout_journal_aside(const char *journal);
