// MORIVAN's conversion log: every message goes to standard output and, when
// the log beside the input could be opened, the same text into the log.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "morivan.h"

namespace {

FILE *log_stream = nullptr;
const char *log_path = nullptr;

}  // namespace

bool conversion_log_open(const char *path)
{
    log_stream = fopen(path, "w+");
    log_path = path;
    if (log_stream == nullptr) {
        // The log is optional, but a user who looks for it is told why.
        printf("WARNING: Unable to create log file: %s\n       %s\n\n", path, strerror(errno));
        return false;
    }
    return true;
}

void conversion_log_only(const char *text)
{
    if (log_stream != nullptr)
        fputs(text, log_stream);
}

void conversion_log_close(void)
{
    if (log_stream == nullptr)
        return;
    // The log only repeats what went to standard output, so a log that could
    // not be written is worth a warning, not the conversion's failure.
    bool written = !ferror(log_stream);
    if (fclose(log_stream) != 0)
        written = false;
    log_stream = nullptr;
    if (!written)
        printf("\nWARNING: Unable to write log file: %s\n       %s\n", log_path, strerror(errno));
}

int conversion_log_printf(const char *format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    if (log_stream != nullptr) {
        va_list copy;
        va_copy(copy, arguments);
        vfprintf(log_stream, format, copy);
        va_end(copy);
    }
    int printed = vprintf(format, arguments);
    va_end(arguments);
    return printed;
}
