// The check of an input's start: its first structure is read and the file
// rewound, so the caller reads it from the beginning as before.
#include "suds_start.h"

#include "suds_file.h"

int16_t suds_check_start(int16_t fd)
{
    SudsStructBuffer first;
    if (suds_read_struct(fd, &first) == 0)
        return 0;
    return suds_rewind(fd);
}
