// KELTRA's error printer: errors go to standard error after the progress
// lines of standard output have gone out.
#include <cstdarg>
#include <cstdio>

#include "keltra.h"

void trim_error(const char *format, ...)
{
    fflush(stdout);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
