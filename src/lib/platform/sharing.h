// Files opened "with reading and writing by others denied": an exclusive
// non-blocking flock taken right after opening, and the rename that claims a
// printout file before it is read.
#pragma once
#include <cstddef>
#include <cstdio>

// Opens path with fopen mode ("r", "r+", "w", "wb", "a", ...) and takes an
// exclusive non-blocking flock, held until the stream is closed. A file
// locked by another counts as a failed open; "w" empties the file only
// after the lock is taken. Returns the stream, or nullptr on failure.
FILE *platform_open_exclusive(const char *path, const char *mode);

// Claims path by renaming it to path + ".<pid>.claimed" in the same
// directory, written into claimed (size bytes), so that no other reader takes
// it. Returns 0 on success, -1 when the file is gone, already claimed, or the
// name does not fit.
int platform_claim_file(const char *path, char *claimed, size_t size);
