// Intake of new events: the event directory is searched for printout files
// (PRT printouts and .evt/.evl event summaries); each complete one is claimed
// by renaming it, its first event goes into the event list, and the file is
// deleted once a save of the database holds the event.
#pragma once
#include <cstdint>

enum ScanResult : int16_t {
    SCAN_FAILED = 0,
    SCAN_NOTHING = 1,
    SCAN_NEW_EVENTS = 2,
    SCAN_NO_DIRECTORY = 3,
};

// Takes the first event of every printout in the event directory, saves
// the database and then deletes the printouts taken (printout_ledger.h).
// Returns SCAN_NEW_EVENTS when at least one was taken or removed,
// SCAN_NOTHING when none was (and while saves fail, when none is taken),
// SCAN_FAILED only when the event list ran out of memory, and
// SCAN_NO_DIRECTORY when the directory cannot be read ("WARNING: Unable to
// read event directory: %s" at the first such scan, then at most hourly
// while it stays so). The first scan takes back the printouts that a run
// which died left claimed. A printout that cannot be claimed or read is
// tried again at every scan, its warning at most hourly per name; an entry
// that is no regular file is named once ("WARNING: Not a regular file,
// skipped: %s"). A printout without a complete event line (the line after
// the header, ended by its line end) is left untouched until it has not
// changed for a minute; then an event line without its line end is read as
// it stands, and a printout without an event line is removed with "WARNING:
// Incomplete printout removed: %s". An event whose year the database cannot
// store is refused with "WARNING: Event year %d cannot be stored, printout
// removed: %s".
int16_t scan_event_directory(void);
