// The shared failure-message buffer.
#include "suds_message.h"

#include <cstdarg>
#include <cstdio>

char suds_message[SUDS_MESSAGE_SIZE];

const char *suds_error_text(void)
{
    // The buffer itself is returned, so a later suds_set_message changes text a caller still
    // holds.
    return suds_message;
}

void suds_set_message(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    // Text beyond 255 characters is dropped; the NUL is always written.
    vsnprintf(suds_message, sizeof suds_message, format, args);
    va_end(args);
}
