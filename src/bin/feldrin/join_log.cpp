// FELDRIN's reporting: every report goes into feldrin.log when it is open,
// then to standard error.
#include <cstdarg>
#include <cstdio>

#include "feldrin.h"

FILE *join_log = nullptr;

void join_log_printf(const char *format, ...)
{
    va_list args;
    if (join_log != nullptr) {
        va_start(args, format);
        vfprintf(join_log, format, args);
        va_end(args);
    }
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
