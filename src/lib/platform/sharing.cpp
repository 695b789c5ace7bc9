// Files opened with reading and writing by others denied (an exclusive
// non-blocking flock, taken before a file is emptied) and the rename that
// claims a printout file before it is read.
#include "sharing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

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
        int saved = errno;
        close(fd);
        errno = saved;
        return nullptr;
    }
    // fdopen takes "w" without emptying the file again; the lock goes with
    // the descriptor and ends when the stream is closed.
    FILE *stream = fdopen(fd, mode);
    if (stream == nullptr) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return stream;
}

int platform_claim_file(const char *path, char *claimed, size_t size)
{
    if (claimed != nullptr && size > 0)
        claimed[0] = '\0';
    if (path == nullptr || claimed == nullptr)
        return -1;
    int length = snprintf(claimed, size, "%s.%ld.claimed", path, static_cast<long>(getpid()));
    if (length < 0 || static_cast<size_t>(length) >= size) {
        if (size > 0)
            claimed[0] = '\0';
        return -1;
    }
    // NOREPLACE: a file already claimed under this name is never lost.
    if (renameat2(AT_FDCWD, path, AT_FDCWD, claimed, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EINVAL && access(claimed, F_OK) != 0 && rename(path, claimed) == 0)
        return 0;   // a file system without NOREPLACE
    claimed[0] = '\0';
    return -1;
}
