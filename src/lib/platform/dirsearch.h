// Directory search by wildcard: the regular files of one directory whose
// names match a mask with '*' and '?', without regard to case, sorted.
#pragma once
#include <cstddef>
#include <cstdint>

struct DirSearchEntry {
    char name[256];   // file name without its directory
    int64_t size;     // size in bytes
    bool regular;     // a regular file (or a link to one)
};

struct DirSearchResult {
    DirSearchEntry *entries;   // malloc'ed array, sorted by name (byte order)
    int count;
};

// Returns true when name matches mask: '*' any run of characters, '?' any
// one character, letters compared without regard to case; a mask ending in
// ".*" also matches a name without a dot ("*.*" matches every name).
bool platform_wildcard_match(const char *mask, const char *name);

// Searches pattern: a directory and a mask joined by '/' ("queue/*.vxg"), or a
// bare mask for the current directory. Only regular files (a link to one
// counts) are listed. Fills *result (free it with platform_dir_search_free)
// and returns the number of names found (0 when none), or -1 when the
// directory cannot be read or memory runs out (*result is then empty).
int platform_dir_search(const char *pattern, DirSearchResult *result);

// Searches pattern as platform_dir_search does, but lists every entry whose
// name matches, whatever it is (regular false for FIFOs, directories,
// devices, sockets and links to them or to nothing); "." and ".." never.
int platform_dir_search_any(const char *pattern, DirSearchResult *result);

// Frees the entries of a search result and leaves it empty.
void platform_dir_search_free(DirSearchResult *result);
