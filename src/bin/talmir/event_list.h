// The events the map shows: one list in memory, newest first, kept across
// runs in the event database talmir.evn (first line the date form, then one
// line per event). Created and loaded at the start of the display run, the
// database held (locked) from then on; saved whenever events came or went,
// and at exit; released when the program ends.
#pragma once
#include <cstdint>
#include <cstdio>

#include "map_settings.h"
#include "time_calendar.h"

struct EventRecord {
    EventRecord *next;     // older (or equally old) record; the end sentinel last
    EpochTime origin_time;
    double latitude;       // degrees, south negative
    double longitude;      // degrees, west negative
    float depth;           // km
    float magnitude;
};

// Creates the empty list, arranges the save and the release at program exit
// and loads the database. Returns false after "ERROR: Out of memory." or a
// failed load.
bool create_event_list(void);

// Inserts a copy of *record after every record as new or newer. Returns false
// after "ERROR: Out of memory." (the map plot ended).
bool insert_event(const EventRecord *record);

// Drops the records older than oldest_event before the newest one that is
// not dated after the computer's clock (one exactly at the limit stays);
// records after the clock stay, and with no other record nothing is dropped.
// Returns true when at least one was dropped.
bool purge_old_events(void);

// Prints a WARNING naming the printout and the event's time when the record
// is dated after the computer's clock (the later of UTC and local time).
void warn_future_event(const EventRecord *record, const char *printout);

// Copies the newest record, its next link included, into *out. Returns false
// when the list is empty (or not created).
bool first_event(EventRecord *out);

// Replaces *cursor by a copy of the record its next link names. Returns
// false, *cursor unchanged, when that link is the end sentinel.
bool next_event(EventRecord *cursor);

// Returns true when the values can be drawn and stored: finite, latitude
// within 90 degrees, longitude within 360, depth and magnitude finite.
bool event_values_valid(const EventRecord *record);

// The years that the database's two-digit year form stores and reads back
// as the same year.
constexpr int DATABASE_FIRST_YEAR = 1970;
constexpr int DATABASE_LAST_YEAR = 2069;

// Writes the database at program exit, as finish_event_database does, when
// the run did not end through it. Runs at program exit.
void save_event_database(void);

// The last save of a run: the database, with the events of every printout
// not yet deleted, which are then deleted; the database is let go. Returns
// true when saved (or nothing was loaded); false after an ERROR ("Unable to
// open" after five attempts, or "Write error on file"), the printouts then
// left in the event directory under their own names.
bool finish_event_database(void);

// Saves the database in the middle of a run, with the printouts taken since
// the last save (see printout_ledger.h): one attempt, the map plot left
// open. A failure warns ("WARNING: Event database not saved yet") when
// saves begin to fail, then at most hourly. Writes nothing unless the
// database was loaded. Returns false when not written.
bool checkpoint_event_database(void);

// A save in two steps, so that what goes with it can be noted between
// them: the database written in full into its temporary file beside it
// (flushed, still open and locked), and then put in the database's place.
struct DatabaseIdentity {
    uint64_t device;
    uint64_t inode;
};
struct StagedDatabase {
    FILE *stream;                      // the temporary file, open; nullptr when none
    char temporary[MAP_PATH_SIZE + 8]; // its path
    DatabaseIdentity identity;         // which the database has once it is put in place
};

// Writes the database into its temporary file. With final, the file is
// opened with open_with_retry and a failure is reported as an ERROR, else it
// is opened once and a failure is only returned. Returns false, no file
// left, when it was not written or the database was never loaded.
bool stage_event_database(bool final, StagedDatabase *staged);

// Puts the staged file in the database's place (its lock with it). Returns
// false, the database as it was and the temporary file removed, when that
// failed ("ERROR: Write error on file" with final).
bool commit_event_database(StagedDatabase *staged, bool final);

// Removes a staged file that is not to be put in place.
void discard_staged_database(StagedDatabase *staged);

// The identity of the database file held now. False when none is.
bool held_database_identity(DatabaseIdentity *identity);

// The file the database's name leads to while it is held (the name itself
// unless that is a symbolic link); the name as given when none is held.
const char *event_database_file(void);

// True from a load that succeeded to the release.
bool event_database_loaded(void);

// Holds the database for the run (a missing one is created empty, as an
// empty database), reads it into the list and saves it once. Lines that do
// not give a whole valid event are skipped with a warning; when any was, the
// file as found is first kept aside as <name>.bad (or .bad1 to .bad99, the
// first free name) with "WARNING: Event database kept as found in: %s".
// Returns false, the file as it was, after an ERROR naming the database:
// held by another program, not openable for reading and writing, not
// writable, not kept aside, "Read error on file: %s" (records read before
// stay), or a failed insertion.
bool load_event_database(void);

// Releases every record, the head block and the sentinel, and lets go of the
// database. Runs at exit.
void free_event_list(void);

// Lets go of the database held since the load (nothing when none is held);
// it is not saved again until the next load.
void release_event_database(void);

// Marks the database as loaded (or not), so that it may be saved. For the
// load and for tests.
void set_event_database_loaded(bool loaded);
