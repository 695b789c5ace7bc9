// The events the map shows: one list in memory, newest first, kept across
// runs in the event database talmir.evn (first line the date form, then one
// line per event). Created and loaded at the start of the display run, the
// database held (locked) from then on; saved whenever events came or went,
// and at exit; released when the program ends.
#pragma once
#include <cstdint>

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

// Drops the records older than oldest_event before the newest one (one
// exactly at the limit stays). Returns true when at least one was dropped.
bool purge_old_events(void);

// Copies the newest record, its next link included, into *out. Returns false
// when the list is empty (or not created).
bool first_event(EventRecord *out);

// Replaces *cursor by a copy of the record its next link names. Returns
// false, *cursor unchanged, when that link is the end sentinel.
bool next_event(EventRecord *cursor);

// Returns true when the values can be drawn and stored: finite, latitude
// within 90 degrees, longitude within 360, depth and magnitude finite.
bool event_values_valid(const EventRecord *record);

// Writes the database: a temporary file beside it, renamed over it (and
// holding its lock from then on) once every write and the close succeeded;
// on failure the database stays as it was. Writes nothing unless the
// database was loaded. Runs at program exit.
void save_event_database(void);

// Writes the database as save_event_database does, in the middle of a run:
// one attempt, the map plot left open, and a failure only warns ("WARNING:
// Event database not saved yet"), as the next save tries again. Writes
// nothing unless the database was loaded. Returns false when not written.
bool checkpoint_event_database(void);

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
