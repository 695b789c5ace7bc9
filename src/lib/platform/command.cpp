// Commands through the interpreter (/bin/sh or COMSPEC) with posix_spawn,
// shell quoting of paths, the program's own directory on PATH, and the
// plot-queue copy that never overwrites a file.
#include "command.h"

#include <cerrno>
#include <csignal>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

const char *platform_interpreter(void)
{
    const char *comspec = getenv("COMSPEC");
    return (comspec != nullptr && comspec[0] != '\0') ? comspec : "/bin/sh";
}

int platform_run_command(const char *command, int *start_error)
{
    if (start_error != nullptr)
        *start_error = 0;
    if (command == nullptr) {
        if (start_error != nullptr)
            *start_error = EINVAL;
        return -1;
    }
    const char *interpreter = platform_interpreter();
    char *arguments[] = {const_cast<char *>(interpreter), const_cast<char *>("-c"),
                         const_cast<char *>(command), nullptr};
    fflush(stdout);   // our output comes before the command's
    fflush(stderr);
    // A program that ignores SIGPIPE for its own output must not pass that
    // on: ignored signals stay ignored across exec.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    // Files the program opened without close-on-exec (any plain fopen) are
    // not the command's: only standard input, output and error go with it.
    posix_spawn_file_actions_t file_actions;
    posix_spawn_file_actions_init(&file_actions);
    posix_spawn_file_actions_addclosefrom_np(&file_actions, STDERR_FILENO + 1);
    pid_t child;
    int spawned = posix_spawn(&child, interpreter, &file_actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&file_actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        if (start_error != nullptr)
            *start_error = spawned;
        return -1;
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) {
            if (start_error != nullptr)
                *start_error = errno;
            return -1;
        }
    }
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

int platform_quote_path(char *out, size_t size, const char *path)
{
    if (out == nullptr || size == 0)
        return -1;
    out[0] = '\0';
    if (path == nullptr)
        return -1;
    // Inside single quotes only the quote itself needs care: it becomes
    // '\'' (close, escaped quote, reopen).
    size_t needed = 2;
    for (const char *c = path; *c != '\0'; c++)
        needed += *c == '\'' ? 4 : 1;
    if (needed >= size)
        return -1;
    size_t length = 0;
    out[length++] = '\'';
    for (const char *c = path; *c != '\0'; c++) {
        if (*c == '\'') {
            memcpy(out + length, "'\\''", 4);
            length += 4;
        } else {
            out[length++] = *c;
        }
    }
    out[length++] = '\'';
    out[length] = '\0';
    return 0;
}

// Returns true when the ':'-separated list holds directory as one entry.
static bool path_list_holds(const char *list, const char *directory)
{
    size_t directory_length = strlen(directory);
    const char *entry = list;
    for (;;) {
        size_t entry_length = strcspn(entry, ":");
        if (entry_length == directory_length && strncmp(entry, directory, entry_length) == 0)
            return true;
        if (entry[entry_length] == '\0')
            return false;
        entry += entry_length + 1;
    }
}

int platform_add_program_dir_to_path(void)
{
    char program[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    if (length <= 0)
        return -1;
    program[length] = '\0';
    char *slash = strrchr(program, '/');
    if (slash == nullptr)
        return -1;
    if (slash == program)
        slash[1] = '\0';   // a program in the root directory
    else
        *slash = '\0';

    const char *current = getenv("PATH");
    char default_path[PATH_MAX];
    if (current == nullptr) {
        size_t needed = confstr(_CS_PATH, default_path, sizeof default_path);
        if (needed == 0 || needed > sizeof default_path)
            snprintf(default_path, sizeof default_path, "/usr/bin:/bin");
        current = default_path;
    } else if (path_list_holds(current, program)) {
        return 0;
    }
    size_t size = strlen(current) + strlen(program) + 2;
    char *extended = static_cast<char *>(malloc(size));
    if (extended == nullptr)
        return -1;
    if (current[0] == '\0')
        snprintf(extended, size, "%s", program);
    else
        snprintf(extended, size, "%s:%s", current, program);
    int status = setenv("PATH", extended, 1) == 0 ? 0 : -1;
    free(extended);
    return status;
}

// Writes all of size bytes to fd; returns false on an error, with errno set
// (EIO for a write that took nothing).
static bool write_all(int fd, const char *data, size_t size)
{
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int platform_copy_file_new(const char *from, const char *to)
{
    if (from == nullptr || to == nullptr) {
        errno = EINVAL;
        return -1;
    }
    int source = open(from, O_RDONLY | O_CLOEXEC);
    if (source < 0)
        return -1;
    int target = open(to, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (target < 0) {
        int cause = errno;
        close(source);
        errno = cause;
        return -1;
    }
    int cause = 0;   // errno of the first failure
    char block[65536];
    for (;;) {
        ssize_t got = read(source, block, sizeof block);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            cause = errno;
            break;
        }
        if (got == 0)
            break;
        if (!write_all(target, block, static_cast<size_t>(got))) {
            cause = errno;
            break;
        }
    }
    close(source);
    if (close(target) != 0 && cause == 0)
        cause = errno;
    if (cause != 0) {
        unlink(to);
        errno = cause;
        return -1;
    }
    return 0;
}
