// Directory search by wildcard: '*' and '?' without regard to case, "*.*"
// matching names without a dot too, only regular files, sorted by name.
#include "dirsearch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Folds only ASCII A-Z; every other byte, including those above 127, is compared as it is.
static char lower_ascii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool platform_wildcard_match(const char *mask, const char *name)
{
    if (mask == nullptr || name == nullptr)
        return false;
    // Iterative match with one backtrack point: the last '*' seen.
    const char *star = nullptr;
    const char *star_name = nullptr;
    // Example: mask "a*c", name "abxc": 'a' matches, '*' records "bxc", then 'c' fails on 'b' and
    // on 'x', each failure retrying one character further, and finally matches the last 'c'.
    while (*name != '\0') {
        if (*mask == '*') {
            star = mask++;
            star_name = name;
        } else if (*mask == '?' || (*mask != '\0' && lower_ascii(*mask) == lower_ascii(*name))) {
            mask++;
            name++;
        } else if (star != nullptr) {
            // The last '*' swallows one more character of name, and the rest of the mask is tried
            // again from there.
            mask = star + 1;
            name = ++star_name;
        } else {
            return false;
        }
    }
    // Once name has ended, only '*' can match the empty rest; for "*.*" and "abc" the loop leaves
    // ".*", which the test below then accepts.
    while (*mask == '*')
        mask++;
    // A trailing ".*" also matches where the name has ended without a dot.
    if (mask[0] == '.' && mask[1] == '*') {
        mask += 2;
        while (*mask == '*')
            mask++;
    }
    return *mask == '\0';
}

// Compares with strcmp, so the order is by bytes and not case-free like the matching: "B" sorts
// before "a".
static int compare_entries(const void *a, const void *b)
{
    return strcmp(static_cast<const DirSearchEntry *>(a)->name,
                  static_cast<const DirSearchEntry *>(b)->name);
}

// The search of both: with any_type, entries that are not regular files too.
static int search_directory(const char *pattern, DirSearchResult *result, bool any_type)
{
    if (result == nullptr)
        return -1;
    // Emptied before any other check, so after every later -1 the result holds no entries.
    result->entries = nullptr;
    result->count = 0;
    if (pattern == nullptr)
        return -1;

    const char *slash = strrchr(pattern, '/');
    const char *mask = slash ? slash + 1 : pattern;
    char *directory = nullptr;
    if (slash == nullptr)
        directory = strdup(".");
    else if (slash == pattern)
        directory = strdup("/");
    else
        directory = strndup(pattern, static_cast<size_t>(slash - pattern));
    if (directory == nullptr)
        return -1;
    DIR *listing = opendir(directory);
    free(directory);
    if (listing == nullptr)
        return -1;

    int capacity = 0;
    int status = 0;
    struct dirent *entry;
    while ((entry = readdir(listing)) != nullptr) {
        // Matching comes first, so the stat calls below run only for names that match.
        if (!platform_wildcard_match(mask, entry->d_name))
            continue;
        // "." and ".." are left out even when the mask, such as "*", matches them.
        if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
            continue;
        struct stat info;
        // fstatat without flags follows links, so a link to a regular file counts as regular and
        // reports its target's size.
        const bool found_file = fstatat(dirfd(listing), entry->d_name, &info, 0) == 0;
        const bool regular = found_file && S_ISREG(info.st_mode);
        if (!regular && !any_type)
            continue;
        // In the any-type search, a name that stat could not follow is kept only if lstat can
        // still read the entry itself, as it can for a dangling link.
        if (!found_file && fstatat(dirfd(listing), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;   // gone since the listing: nothing to report
        if (result->count == capacity) {
            // Capacity starts at 16 and doubles: 16, 32, 64 entries.
            int grown = capacity ? capacity * 2 : 16;
            void *bigger = realloc(result->entries, static_cast<size_t>(grown) * sizeof(DirSearchEntry));
            // The entries already gathered are freed after the loop, and -1 is returned with
            // result empty.
            if (bigger == nullptr) {
                status = -1;
                break;
            }
            result->entries = static_cast<DirSearchEntry *>(bigger);
            capacity = grown;
        }
        DirSearchEntry *found = &result->entries[result->count++];
        snprintf(found->name, sizeof found->name, "%s", entry->d_name);
        found->size = regular ? static_cast<int64_t>(info.st_size) : 0;
        found->regular = regular;
    }
    closedir(listing);
    if (status != 0) {
        platform_dir_search_free(result);
        return -1;
    }
    if (result->count > 1)
        qsort(result->entries, static_cast<size_t>(result->count), sizeof(DirSearchEntry), compare_entries);
    return result->count;
}

int platform_dir_search(const char *pattern, DirSearchResult *result)
{
    return search_directory(pattern, result, false);
}

int platform_dir_search_any(const char *pattern, DirSearchResult *result)
{
    return search_directory(pattern, result, true);
}

void platform_dir_search_free(DirSearchResult *result)
{
    if (result == nullptr)
        return;
    free(result->entries);
    result->entries = nullptr;
    result->count = 0;
}
