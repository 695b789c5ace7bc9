// The console printer: vprintf onto stdout, so its text interleaves with the
// programs' direct prints (banners, usage) in call order.
#include "console_printf.h"

#include <cstdarg>
#include <cstdio>

int console_printf(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int written = vfprintf(stdout, format, args);
    va_end(args);
    return written;
}
