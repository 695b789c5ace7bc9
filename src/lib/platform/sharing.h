// Files opened "with reading and writing by others denied": an exclusive
// non-blocking flock taken right after opening, and the rename that claims a
// printout file before it is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Opens path with fopen mode ("r", "r+", "w", "wb", "a", ...) and takes an
// exclusive non-blocking flock, held until the stream is closed. A file
// locked by another counts as a failed open; "w" empties the file only
// after the lock is taken. Returns the stream, or nullptr on failure.
FILE *platform_open_exclusive(const char *path, const char *mode);

// Opens path for reading as platform_open_exclusive(path, "r") does, but
// without blocking on a FIFO or a device: only a regular file (a link to one
// counts) is opened. Returns the stream, or nullptr with errno: EINVAL when
// path is something else, EWOULDBLOCK when another holds the lock, else the
// error of the open.
FILE *platform_open_regular_exclusive(const char *path);

// Claims path by renaming it to path + ".<pid>.claimed" in the same
// directory, written into claimed (size bytes), so that no other reader takes
// it. Returns 0 on success, -1 when the file is gone, already claimed, or the
// name does not fit.
int platform_claim_file(const char *path, char *claimed, size_t size);

// Writes into claimed (size bytes) the name that platform_claim_file gives
// path in this process. Returns 0, or -1 when it does not fit.
int platform_claimed_name(const char *path, char *claimed, size_t size);

// For a name that a claim gave (<name>.<pid>.claimed): writes the name it
// had into original (size bytes) and the claiming process into *owner.
// Returns 0, or -1 for any other name or when it does not fit.
int platform_parse_claimed_name(const char *claimed, char *original, size_t size, long *owner);

// True when the process owner of a claim has ended, or is this process (a
// process that started again under the same id cannot hold the claims of
// its predecessor).
bool platform_claim_owner_gone(long owner);

// True when the process of id process runs and started more than two
// seconds after utc_seconds (the clocks of both are read to the second). A
// claim made before that process started is not its own: the id was taken
// over after its claimer ended (after a reboot, or once the ids wrapped).
bool platform_process_started_after(long process, int64_t utc_seconds);

// Creates path as a new empty file, only when no file (nor link) of that
// name exists, so that of two runs choosing the same name only one gets it.
// Returns 0, or -1 with errno (EEXIST when the name is taken).
int platform_create_new(const char *path);

// Renames from to to unless to exists. Returns 0, or -1 with errno (EEXIST
// when to exists).
int platform_rename_noreplace(const char *from, const char *to);

// A file held for a whole run: open for reading and writing under an
// exclusive non-blocking flock that is kept, also across replacements of the
// file by platform_replace_held_file, until platform_release_held_file.
//
// Opens path for reading and writing (with create, a missing file is created
// empty), takes the lock and makes sure it is on the file that path names
// now (a file renamed over it meanwhile is opened again). Returns the
// descriptor (close-on-exec), or -1 with errno: EWOULDBLOCK when another
// holds the lock, EINVAL when path is not a regular file, else the error of
// the open.
int platform_hold_file(const char *path, bool create);

// Returns a stream reading the held file from its start (a descriptor of its
// own; the lock stays with held), or nullptr on failure.
FILE *platform_read_held_file(int held);

// Replaces the held file at path by replacement, a stream that the caller
// opened on temporary with platform_open_exclusive and wrote in full: flushes
// it to the disk, closes it and renames temporary over path. On success
// *held becomes the replacement's lock (the lock of the old file is
// released) and 0 is returned; on any failure, an earlier write error of the
// stream included, temporary is removed, path and *held stay as they were and
// -1 is returned. The stream is closed in either case.
int platform_replace_held_file(int *held, FILE *replacement, const char *temporary,
                               const char *path);

// Releases the lock of *held and closes it; *held becomes -1. Nothing when
// *held is already -1.
void platform_release_held_file(int *held);
