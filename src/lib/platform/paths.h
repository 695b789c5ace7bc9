// File names on Linux: lexical full-path expansion, extensions of the last
// path component, same-file and access tests, and the cleaner for names
// built from file contents. Nothing here opens a file.
#pragma once
#include <cstddef>

// Smallest path buffer the suite uses; a full path that needs more is refused.
constexpr size_t PLATFORM_PATH_MAX = 4096;

// Message for programs that have no same-file message of their own (printf
// format, one %s: the output name).
constexpr const char PLATFORM_SAME_FILE_MESSAGE[] =
    "ERROR: Output file is the same as input file: %s";

// Expands name to a full path in out (size bytes): the current directory
// joined with a relative name, '.' and '..' collapsed ('..' of the root stays
// the root), repeated and trailing '/' dropped. Lexical only: the file need
// not exist, links are not resolved. Returns 0 on success; -1 for a null or
// empty name, an unreadable current directory or a result that does not fit
// (out is then the empty string, never a cut path). out may be name itself.
int platform_full_path(char *out, size_t size, const char *name);

// Copies text into the path buffer path (PLATFORM_PATH_MAX bytes). Returns
// true, or false when text does not fit (path unchanged): never a cut path.
bool platform_copy_path(char *path, const char *text);

// Returns a pointer to the '.' that starts the extension of the last path
// component of path, or nullptr when that component has none. "." and ".."
// have none; a dot in a directory name ("dir.x/name") is not an extension.
const char *platform_find_extension(const char *path);

// Replaces the extension of path (text after the '.', the '.' kept) with ext
// (given without a dot), or appends '.' and ext when there is none. Returns 0,
// or -1 when the result does not fit in size bytes (path unchanged).
int platform_replace_extension(char *path, size_t size, const char *ext);

// Appends '.' and ext (given without a dot) when the last component of path
// has no extension; an existing extension is kept. Returns 0, or -1 when the
// result does not fit in size bytes (path unchanged).
int platform_add_extension(char *path, size_t size, const char *ext);

// Follows path while its last component is a symbolic link and writes into
// out (size bytes) the name of the file the chain leads to, which need not
// exist; a relative link is read from the link's own directory. A path whose
// last component is no link is copied as it is. Returns 0; -1 with errno set
// when a link cannot be read, the chain is longer than 40 links (ELOOP) or
// the result does not fit (ENAMETOOLONG); out is then the empty string.
int platform_follow_links(char *out, size_t size, const char *path);

// Returns true when both names exist and are the same file (same device and
// inode, whatever the spelling: hard link, symbolic link, "./name").
bool platform_same_file(const char *path_a, const char *path_b);

// Returns true when path names an existing entry (file or directory).
bool platform_file_exists(const char *path);

// Returns true when path exists and this process may read it.
bool platform_file_readable(const char *path);

// Returns true when path exists and this process may write it.
bool platform_file_writable(const char *path);

// Cleans, in place, text taken from file contents (a station code, a
// component name) before it becomes part of a file name: trailing blanks and
// dots are dropped, then letters, digits, '_' and '-' are kept and every other
// character becomes '_', so the result can never leave its directory (no '/',
// no "..", no control bytes). Returns the new length (0 when nothing is left).
size_t platform_clean_name(char *name);
