// A SUDS file that a run appends to or changes in place: held against the
// guards of other runs for the whole read-change-write cycle, checked to end
// with a whole structure before anything is added, and put back as it was
// (its old length, the old bytes of structures rewritten in place) when a
// write fails. Messages are left in suds_message; nothing prints.
#pragma once

#include <cstdint>

#include "suds_message.h"

// Old bytes of one stretch of the file, kept until the guard is released.
struct SudsKeptBytes;

struct SudsGuard {
    int held;              // descriptor that holds the lock, -1 when none
    int64_t old_length;    // the file's length when it was held
    SudsKeptBytes *kept;   // stretches rewritten in place, the newest first
    const char *path;      // as held, for messages; the caller keeps it
};

// Holds the existing file at path for this run: opens it for reading and
// writing and takes an exclusive non-blocking lock that the guards of other
// runs respect, and notes its length. Sets every field of *guard. Returns 1,
// or 0 with "ERROR: Unable to open file: <path>" and the system's text, or
// "ERROR: File in use by another program: <path>" when another run holds it.
int16_t suds_guard_hold(SudsGuard *guard, const char *path);

// Opens the held file under a SUDS descriptor (suds_open with mode, as the
// path names it now) and makes sure the stream is on the file the guard
// holds: a file that another program put in its place since, by a rename
// over the name, is never read or written as if held. Returns the
// descriptor, or 0 with the message of suds_open or "ERROR: File in use by
// another program: <path>".
int16_t suds_guard_open(const SudsGuard *guard, int32_t mode);

// Walks the held file, open under the SUDS descriptor fd, from its start:
// every structure must be readable and the last one, with its data block,
// must end where the file ends (an empty file counts as whole). Returns 1
// with the stream standing at the end of the file, ready for an append; or
// 0 with the message of the structure that cannot be read, or "ERROR: File
// ends in a structure cut short: <path>".
int16_t suds_guard_check_whole(const SudsGuard *guard, int16_t fd);

// Keeps the old bytes of the stretch of length bytes (at most a tag and the
// largest body) at offset, before they are rewritten in place, so that
// suds_guard_restore can write them back; bytes beyond the length the file
// had when held are not kept (the restore cuts them off). Returns 1, or 0
// with the message.
int16_t suds_guard_keep(SudsGuard *guard, int32_t offset, int32_t length);

// Puts the held file back as it was when held: the kept bytes are written
// back and the file is cut back to its old length, then synced. The caller
// closes its own streams on the file first, so that nothing buffered is
// written after. Returns 1, or 0 with "ERROR: Unable to put back file:
// <path>" and the system's text.
int16_t suds_guard_restore(SudsGuard *guard);

// Frees the kept bytes and releases the lock. Nothing for a guard that holds
// nothing.
void suds_guard_release(SudsGuard *guard);
