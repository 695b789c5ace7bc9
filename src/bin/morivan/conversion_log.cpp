// MORIVAN's conversion log: every message goes to standard output and, when
// the log beside the input could be opened, the same text into the log.
#include <cstdarg>
#include <cstdio>

#include "morivan.h"

namespace {

FILE *log_stream = nullptr;

}  // namespace

bool conversion_log_open(const char *path)
{
    log_stream = fopen(path, "w+");
    return log_stream != nullptr;
}

void conversion_log_only(const char *text)
{
    if (log_stream != nullptr)
        fputs(text, log_stream);
}

void conversion_log_close(void)
{
    if (log_stream != nullptr)
        fclose(log_stream);
    log_stream = nullptr;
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
