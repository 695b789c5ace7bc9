// Files opened with reading and writing by others denied (an exclusive
// non-blocking flock, taken before a file is emptied), the rename that
// claims a printout file before it is read, and files held under such a
// lock for a whole run, across their replacement by rename.
#include "sharing.h"
#include "textio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// Closes fd keeping errno.
static void close_keeping_errno(int fd)
{
    int saved = errno;
    close(fd);
    errno = saved;
}

// open(2) flags for an fopen mode, without O_TRUNC (done after the lock).
// Returns false for a mode that is not r, w or a.
static bool open_flags_of(const char *mode, int *flags, bool *truncate)
{
    bool update = strchr(mode, '+') != nullptr;
    *truncate = false;
    switch (mode[0]) {
    case 'r':
        *flags = update ? O_RDWR : O_RDONLY;
        return true;
    case 'w':
        *flags = (update ? O_RDWR : O_WRONLY) | O_CREAT;
        *truncate = true;
        return true;
    case 'a':
        *flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        return true;
    default:
        return false;
    }
}

FILE *platform_open_exclusive(const char *path, const char *mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    int flags;
    bool truncate;
    if (!open_flags_of(mode, &flags, &truncate)) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(path, flags | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || (truncate && ftruncate(fd, 0) != 0)) {
        close_keeping_errno(fd);
        return nullptr;
    }
    // fdopen takes "w" without emptying the file again; the lock goes with
    // the descriptor and ends when the stream is closed.
    FILE *stream = fdopen(fd, mode);
    if (stream == nullptr)
        close_keeping_errno(fd);
    return stream;
}

FILE *platform_open_regular_exclusive(const char *path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return nullptr;
    }
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat status;
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        errno = EINVAL;
        return nullptr;
    }
    // Reads of a regular file do not block; the flag is dropped all the same.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close_keeping_errno(fd);
        return nullptr;
    }
    FILE *stream = fdopen(fd, "r");
    if (stream == nullptr)
        close_keeping_errno(fd);
    return stream;
}

constexpr char CLAIMED_SUFFIX[] = ".claimed";

int platform_claimed_name(const char *path, char *claimed, size_t size)
{
    if (path == nullptr || claimed == nullptr || size == 0)
        return -1;
    int length = snprintf(claimed, size, "%s.%ld%s", path, static_cast<long>(getpid()),
                          CLAIMED_SUFFIX);
    if (length < 0 || static_cast<size_t>(length) >= size) {
        claimed[0] = '\0';
        return -1;
    }
    return 0;
}

int platform_parse_claimed_name(const char *claimed, char *original, size_t size, long *owner)
{
    const size_t suffix_length = sizeof CLAIMED_SUFFIX - 1;
    const size_t length = strlen(claimed);
    if (length <= suffix_length || strcmp(claimed + length - suffix_length, CLAIMED_SUFFIX) != 0)
        return -1;
    // Back over the digits of the process id to the dot before them.
    size_t dot = length - suffix_length;
    size_t digits = 0;
    while (dot > 0 && claimed[dot - 1] >= '0' && claimed[dot - 1] <= '9') {
        dot--;
        digits++;
    }
    if (digits == 0 || digits > 9 || dot < 2 || claimed[dot - 1] != '.')
        return -1;
    const size_t original_length = dot - 1;
    if (original_length >= size)
        return -1;
    *owner = strtol(claimed + dot, nullptr, 10);
    memcpy(original, claimed, original_length);
    original[original_length] = '\0';
    return 0;
}

bool platform_claim_owner_gone(long owner)
{
    if (owner <= 0 || owner == static_cast<long>(getpid()))
        return true;
    return kill(static_cast<pid_t>(owner), 0) != 0 && errno == ESRCH;
}

// A process's start is told to the second at best: the boot time is kept in
// whole seconds, and a claim's time is taken in whole seconds.
constexpr int64_t PROCESS_START_MARGIN_SECONDS = 2;
// The start time is the 22nd field of /proc/<id>/stat, the 20th after the
// process name in parentheses.
constexpr int START_TIME_FIELD_AFTER_NAME = 20;

// Reads the whole of a small text file into text (size bytes). Returns false
// when it cannot be read.
static bool read_small_file(const char *path, char *text, size_t size)
{
    FILE *fp = fopen(path, "r");
    if (fp == nullptr)
        return false;
    const size_t length = fread(text, 1, size - 1, fp);
    const bool read = ferror(fp) == 0 && length > 0;
    fclose(fp);
    text[length] = '\0';
    return read;
}

// The boot time of the system, seconds since 1970, from the btime line of
// /proc/stat. Returns false when it cannot be read.
static bool read_boot_time(int64_t *boot_seconds)
{
    FILE *fp = fopen("/proc/stat", "r");
    if (fp == nullptr)
        return false;
    char line[256];
    long long seconds = -1;
    while (seconds < 0 && fgets(line, sizeof line, fp) != nullptr)
        if (sscanf(line, "btime %lld", &seconds) != 1)
            seconds = -1;
    fclose(fp);
    *boot_seconds = static_cast<int64_t>(seconds);
    return seconds >= 0;
}

bool platform_process_started_after(long process, int64_t utc_seconds)
{
    if (process <= 0)
        return false;
    char path[64];
    char stat_text[4096];
    snprintf(path, sizeof path, "/proc/%ld/stat", process);
    if (!read_small_file(path, stat_text, sizeof stat_text))
        return false;
    // The name may hold blanks and parentheses; the fields follow its last ')'.
    const char *field = strrchr(stat_text, ')');
    for (int skipped = 0; field != nullptr && skipped < START_TIME_FIELD_AFTER_NAME; skipped++)
        field = strchr(field + 1, ' ');
    unsigned long long ticks = 0;
    int64_t boot_seconds = 0;
    const long ticks_per_second = sysconf(_SC_CLK_TCK);
    if (field == nullptr || sscanf(field, " %llu", &ticks) != 1 || ticks_per_second <= 0 ||
        !read_boot_time(&boot_seconds))
        return false;
    const unsigned long long seconds = ticks / static_cast<unsigned long long>(ticks_per_second);
    const int64_t started = boot_seconds + static_cast<int64_t>(seconds);
    return started > utc_seconds + PROCESS_START_MARGIN_SECONDS;
}

int platform_create_new(const char *path)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    return close(fd) == 0 ? 0 : -1;
}

int platform_rename_noreplace(const char *from, const char *to)
{
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return -1;
    // A file system without NOREPLACE.
    if (access(to, F_OK) == 0) {
        errno = EEXIST;
        return -1;
    }
    return rename(from, to);
}

int platform_claim_file(const char *path, char *claimed, size_t size)
{
    if (claimed != nullptr && size > 0)
        claimed[0] = '\0';
    if (path == nullptr || platform_claimed_name(path, claimed, size) != 0)
        return -1;
    // NOREPLACE: a file already claimed under this name is never lost.
    if (platform_rename_noreplace(path, claimed) == 0)
        return 0;
    claimed[0] = '\0';
    return -1;
}

// A holder that replaces the file between our open and our lock is met again
// at the next attempt; so many replacements in a row mean the file is in use.
constexpr int HOLD_ATTEMPTS = 10;

int platform_hold_file(const char *path, bool create)
{
    if (path == nullptr) {
        errno = EINVAL;
        return -1;
    }
    for (int attempt = 0; attempt < HOLD_ATTEMPTS; attempt++) {
        int fd = open(path, O_RDWR | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT && create)
            fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;   // created by another meanwhile: open that one
            return -1;
        }
        struct stat held;
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            errno = EINVAL;
            return -1;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close_keeping_errno(fd);
            return -1;
        }
        struct stat named;
        if (stat(path, &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            return fd;
        close(fd);   // replaced or removed since we opened it
    }
    errno = EWOULDBLOCK;
    return -1;
}

FILE *platform_read_held_file(int held)
{
    int fd = fcntl(held, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return nullptr;
    // The offset is shared with held, which is never read or written itself.
    FILE *stream = lseek(fd, 0, SEEK_SET) == 0 ? fdopen(fd, "r") : nullptr;
    if (stream == nullptr)
        close_keeping_errno(fd);
    return stream;
}

int platform_replace_held_file(int *held, FILE *replacement, const char *temporary,
                               const char *path)
{
    if (held == nullptr || replacement == nullptr || temporary == nullptr || path == nullptr) {
        if (replacement != nullptr)
            fclose(replacement);
        return -1;
    }
    // On the disk before the rename, so that a power cut leaves the old file
    // or the new one, never an empty one. The lock of the replacement is
    // kept by a second descriptor, so it is in force from the rename on.
    bool written = platform_flush(replacement) == 0 && fsync(fileno(replacement)) == 0;
    int lock = written ? fcntl(fileno(replacement), F_DUPFD_CLOEXEC, 0) : -1;
    if (platform_close(replacement) != 0)
        written = false;
    if (!written || lock < 0 || rename(temporary, path) != 0) {
        if (lock >= 0)
            close(lock);
        remove(temporary);
        return -1;
    }
    platform_release_held_file(held);
    *held = lock;
    return 0;
}

void platform_release_held_file(int *held)
{
    if (held == nullptr || *held < 0)
        return;
    close(*held);   // the flock goes with the last descriptor of the file
    *held = -1;
}
