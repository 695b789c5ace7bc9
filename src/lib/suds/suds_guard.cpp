// The guard of a SUDS file changed by one run: an exclusive flock on a
// descriptor of its own (the SUDS streams on the file stay plain), the walk
// that tells a whole file from one ending in a fragment, and the old bytes
// and old length that put the file back after a failed write.
#include "suds_guard.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "suds_file.h"
#include "suds_types.h"

// Largest stretch kept: a tag and the largest body.
constexpr int32_t SUDS_KEPT_MAX = SUDS_TAG_SIZE + SUDS_MAX_BODY;

struct SudsKeptBytes {
    SudsKeptBytes *older;
    int64_t offset;
    int32_t length;
    uint8_t bytes[SUDS_KEPT_MAX];
};

namespace {

// Writes length bytes at offset of fd, in as many writes as it takes.
// Returns true, or false with errno.
bool write_all_at(int fd, const uint8_t *bytes, int32_t length, int64_t offset)
{
    int32_t done = 0;
    while (done < length) {
        ssize_t written = pwrite(fd, bytes + done, static_cast<size_t>(length - done),
                                 static_cast<off_t>(offset + done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<int32_t>(written);
    }
    return true;
}

// Leaves the message of a file that cannot be opened or looked at, as
// suds_open words it, with the system's text of error.
void set_open_message(const char *path, int error)
{
    suds_set_message("ERROR: Unable to open file: %s\n       %s\n", path, strerror(error));
}

}  // namespace

int16_t suds_guard_hold(SudsGuard *guard, const char *path)
{
    guard->held = -1;
    guard->old_length = 0;
    guard->kept = nullptr;
    guard->path = path;
    int fd = open(path, O_RDWR | O_CLOEXEC);
    struct stat status;
    if (fd < 0 || fstat(fd, &status) != 0) {
        int error = errno;
        if (fd >= 0)
            close(fd);
        set_open_message(path, error);
        return 0;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int error = errno;
        close(fd);
        if (error == EWOULDBLOCK)
            suds_set_message("ERROR: File in use by another program: %s", path);
        else
            set_open_message(path, error);
        return 0;
    }
    guard->held = fd;
    guard->old_length = static_cast<int64_t>(status.st_size);
    return 1;
}

int16_t suds_guard_open(const SudsGuard *guard, int32_t mode)
{
    int16_t fd = suds_open(guard->path, mode);
    if (fd == 0)
        return 0;
    struct stat held;
    struct stat opened;
    int stream = suds_system_descriptor(fd);
    if (stream < 0 || fstat(guard->held, &held) != 0 || fstat(stream, &opened) != 0) {
        set_open_message(guard->path, errno);
        suds_close(fd);
        return 0;
    }
    if (held.st_dev != opened.st_dev || held.st_ino != opened.st_ino) {
        suds_close(fd);
        suds_set_message("ERROR: File in use by another program: %s", guard->path);
        return 0;
    }
    return fd;
}

int16_t suds_guard_check_whole(const SudsGuard *guard, int16_t fd)
{
    struct stat status;
    if (fstat(guard->held, &status) != 0) {
        set_open_message(guard->path, errno);
        return 0;
    }
    if (!suds_rewind(fd))
        return 0;
    // The end of the last whole structure: where its data block ends.
    int64_t whole_end = 0;
    SudsStructBuffer structure;
    for (;;) {
        int16_t step = suds_read_struct(fd, &structure);
        if (step == 0)
            return 0;
        if (step == -1)
            break;
        int32_t data_position = suds_tell(fd);
        if (data_position < 0) {
            if (suds_message[0] == '\0')
                suds_set_message("ERROR: Unable to determine position in: %s", guard->path);
            return 0;
        }
        whole_end = static_cast<int64_t>(data_position) + structure.data_length;
    }
    // A shorter file cuts the last data block; a longer one holds part of a
    // tag or a body after it, which readers take for the end of the file.
    if (whole_end != static_cast<int64_t>(status.st_size) || whole_end > INT32_MAX) {
        suds_set_message("ERROR: File ends in a structure cut short: %s", guard->path);
        return 0;
    }
    return suds_seek(fd, static_cast<int32_t>(whole_end)) == 1 ? 1 : 0;
}

int16_t suds_guard_keep(SudsGuard *guard, int32_t offset, int32_t length)
{
    if (offset < 0 || length < 0 || length > SUDS_KEPT_MAX) {
        suds_set_message("ERROR: Bad byte count for: %s", guard->path);
        return 0;
    }
    if (offset >= guard->old_length)
        return 1;
    if (length > guard->old_length - offset)
        length = static_cast<int32_t>(guard->old_length - offset);
    SudsKeptBytes *kept = static_cast<SudsKeptBytes *>(malloc(sizeof(SudsKeptBytes)));
    if (kept == nullptr) {
        suds_set_message("ERROR: out of memory!");
        return 0;
    }
    int32_t done = 0;
    while (done < length) {
        ssize_t got = pread(guard->held, kept->bytes + done, static_cast<size_t>(length - done),
                            static_cast<off_t>(offset) + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            suds_set_message("ERROR: Read error: %s\n       %s\n", guard->path,
                             got < 0 ? strerror(errno) : "End of file");
            free(kept);
            return 0;
        }
        done += static_cast<int32_t>(got);
    }
    kept->offset = offset;
    kept->length = length;
    kept->older = guard->kept;
    guard->kept = kept;
    return 1;
}

int16_t suds_guard_restore(SudsGuard *guard)
{
    if (guard->held < 0)
        return 1;
    // Newest first, so that a stretch rewritten twice ends with its oldest
    // bytes, the ones the file had when held.
    bool restored = true;
    for (const SudsKeptBytes *kept = guard->kept; kept != nullptr && restored;
         kept = kept->older)
        restored = write_all_at(guard->held, kept->bytes, kept->length, kept->offset);
    struct stat status;
    if (restored && fstat(guard->held, &status) == 0 && S_ISREG(status.st_mode))
        restored = ftruncate(guard->held, static_cast<off_t>(guard->old_length)) == 0;
    if (restored)
        restored = fsync(guard->held) == 0 || errno == EINVAL;
    if (!restored) {
        suds_set_message("ERROR: Unable to put back file: %s\n       %s\n", guard->path,
                         strerror(errno));
        return 0;
    }
    return 1;
}

void suds_guard_release(SudsGuard *guard)
{
    while (guard->kept != nullptr) {
        SudsKeptBytes *older = guard->kept->older;
        free(guard->kept);
        guard->kept = older;
    }
    if (guard->held >= 0)
        close(guard->held);   // the lock goes with the last descriptor
    guard->held = -1;
}
