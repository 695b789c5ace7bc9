// Temporary plot files: the directory choice (the caller's TEMPDIR setting,
// else TMP, else TMPDIR, else the current directory) and a creation that
// accepts only a new file.
#pragma once
#include <cstddef>
#include <cstdio>

// Writes the temporary directory into out: tempdir_setting when not empty
// (may be null), else $TMP, else $TMPDIR, else "" (the current directory).
// Returns 0, or -1 when it does not fit in size bytes (out empty).
int platform_temp_dir(char *out, size_t size, const char *tempdir_setting);

// Joins directory dir (may be empty: the current directory) and name with a
// '/' unless dir is empty or already ends in one. Returns 0, or -1 when the
// result does not fit in size bytes (out empty).
int platform_join_path(char *out, size_t size, const char *dir, const char *name);

// Creates path as a new regular file for binary writing. An existing name of
// any kind (file, symbolic link, FIFO) is refused with errno EEXIST and left
// untouched. Returns the stream, or nullptr on failure (errno tells why).
FILE *platform_create_temp_file(const char *path);
