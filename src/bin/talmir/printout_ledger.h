// The printouts whose events are in the event list but not yet deleted. A
// printout is deleted only after a save of the database that holds its
// event; while saves fail, the printouts go back under their own names and
// no printout is taken. Before each save that takes printouts along, a
// journal beside the database (<database>.taken) names them and the new
// database file, so that a run that died between the save and the deletion
// deletes them at the next start instead of storing their events again.
#pragma once
#include <cstdint>

#include "event_list.h"

// Which file a printout is. Its device and inode tell it (a file under its
// name with others is another printout); its size and modification time are
// as they were when it was taken, since a writer may go on appending to it:
// a file changed since then is still the printout taken when its start,
// through its event line, is as it was then (printout_ledger.cpp).
struct PrintoutIdentity {
    uint64_t device;
    uint64_t inode;
    int64_t size;
    int64_t changed_seconds;       // last modification
    int64_t changed_nanoseconds;
};

// Makes room to note one more printout, of own name name and claimed name
// claimed (names in the event directory). Returns false after "ERROR: Out of
// memory." (the map plot ended).
bool make_room_for_printout(const char *name, const char *claimed);

// Notes a printout whose event was just inserted into the list: its own
// name and the claimed name its file is at now (names in the event
// directory), and head, how many bytes from its start hold its event line
// (what its writer may no longer change; -1 when not known: its size as
// taken). Needs the room made before for the same names.
void note_taken_printout(const char *name, const char *claimed, const PrintoutIdentity *identity,
                         int64_t head);

// True when the file of name in the event directory (a claimed name, or the
// own name of a printout given back) is one of the noted printouts: not to
// be taken again.
bool printout_noted(const char *name);

// True while saves fail: no printout is to be taken. Tries the save again
// at most once a second; false again once one succeeded. When saves do not
// fail, printouts saved but not yet deleted are deleted now.
bool printouts_waiting_for_save(void);

// Reads the identity of the file at path (not following a link). Returns
// false when there is none.
bool read_printout_identity(const char *path, PrintoutIdentity *identity);

// At the load, once the database found (of identity *found) was read and
// before it is saved again: the journal of a run that died is read, and the
// printouts it names whose events the database as found holds are deleted.
// Only regular files in the event directory whose own names match the mask
// and whose claimed names are of a claim's form are deleted; an entry that
// names anything else is left alone with "WARNING: Printout journal entry
// left alone: %s". Those that cannot be deleted are noted as saved, and the
// journal then names only them and the database found; without them it is
// removed. A journal that cannot be read whole is kept aside
// (printout_journal.h) and acted on in no part: its printouts are taken back
// as after a crash.
void settle_printout_journal(const DatabaseIdentity *found);

// The save at the load: one attempt, with a journal for the printouts noted
// (saved, not yet deleted), or none left when there are none. Returns false,
// the database and the journal as they were, when it failed.
bool save_noted_printouts_once(void);

// Saves the database with the noted printouts (see checkpoint_event_database
// and finish_event_database) and deletes them once it is saved. Returns
// true when saved.
bool save_with_printouts(bool final);
