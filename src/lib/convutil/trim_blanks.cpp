// The trailing-blank trimmer shared by BRELIN and MORIVAN: a bounded
// backwards walk over one fixed-length text field, never before its start.
#include "trim_blanks.h"

namespace {

bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

char *trim_trailing_blanks(char *field, int length)
{
    if (field == nullptr)
        return field;
    for (int i = length - 1; i >= 0 && is_white_space(field[i]); --i)
        field[i] = '\0';
    return field;
}
