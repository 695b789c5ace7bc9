// Commands run through the command interpreter (/bin/sh, or the one COMSPEC
// names), with the quoting and PATH that they need, and the plot-queue copy
// that the suite does itself, never overwriting a file.
#pragma once
#include <cstddef>

// Returns the interpreter path: COMSPEC when set and not empty, else "/bin/sh".
const char *platform_interpreter(void);

// Runs interpreter -c command with posix_spawn and waits for it; the command
// gets standard input, output and error and no other open file. Returns the
// command's exit code (0-255; 128 + the signal number when a signal ended
// it), or -1 when the interpreter could not be started, with *start_error
// (may be null) set to the errno of the cause: ENOENT not found, E2BIG
// argument list too long, ENOEXEC or EACCES not executable, ENOMEM memory.
int platform_run_command(const char *command, int *start_error);

// Writes path single-quoted for the shell into out ("a'b c" -> 'a'\''b c').
// Returns 0, or -1 when the result does not fit in size bytes (out empty).
int platform_quote_path(char *out, size_t size, const char *path);

// Appends the directory of the running program (/proc/self/exe) to PATH,
// unless PATH holds it already, so that commands find the suite's programs
// (an unset PATH becomes the system's default path and the directory).
// Returns 0, or -1 when the directory cannot be found.
int platform_add_program_dir_to_path(void);

// Copies the file from to a new file to; an existing target is never
// overwritten (the copy then fails). Returns 0 on success, -1 on any failure
// with errno telling its cause, EEXIST when the name to is taken (a partly
// written target is removed; from is never touched).
int platform_copy_file_new(const char *from, const char *to);
