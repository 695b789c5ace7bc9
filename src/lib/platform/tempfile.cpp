// Temporary plot files: TEMPDIR, else TMP, else TMPDIR, else the current
// directory; created only as a new regular file.
#include "tempfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

static int copy_text(char *out, size_t size, const char *text)
{
    size_t length = strlen(text);
    if (length >= size) {
        out[0] = '\0';
        return -1;
    }
    memcpy(out, text, length + 1);
    return 0;
}

int platform_temp_dir(char *out, size_t size, const char *tempdir_setting)
{
    if (out == nullptr || size == 0)
        return -1;
    const char *choices[] = {tempdir_setting, getenv("TMP"), getenv("TMPDIR")};
    for (const char *choice : choices) {
        if (choice != nullptr && choice[0] != '\0')
            return copy_text(out, size, choice);
    }
    out[0] = '\0';
    return 0;
}

int platform_join_path(char *out, size_t size, const char *dir, const char *name)
{
    if (out == nullptr || size == 0)
        return -1;
    out[0] = '\0';
    if (dir == nullptr || name == nullptr)
        return -1;
    size_t dir_length = strlen(dir);
    bool needs_slash = dir_length > 0 && dir[dir_length - 1] != '/';
    size_t total = dir_length + (needs_slash ? 1 : 0) + strlen(name);
    if (total >= size)
        return -1;
    snprintf(out, size, "%s%s%s", dir, needs_slash ? "/" : "", name);
    return 0;
}

FILE *platform_create_temp_file(const char *path)
{
    if (path == nullptr || path[0] == '\0') {
        errno = EINVAL;
        return nullptr;
    }
    // O_EXCL: an existing name of any kind (another plot, a link, a FIFO)
    // is never opened, so no link is followed and no file is emptied.
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return nullptr;
    FILE *stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        int failure = errno;
        close(fd);
        unlink(path);
        errno = failure;
    }
    return stream;
}
