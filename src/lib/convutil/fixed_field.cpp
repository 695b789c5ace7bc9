// Fixed-column field reader: cuts one field out of a printout line and
// converts it. The cut does the width, so the conversion itself needs no
// width and runs with a literal format of the destination's type.
#include "fixed_field.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

enum { FIELD_BUFFER_SIZE = 255 };

enum FieldType { FIELD_UNKNOWN, FIELD_INT, FIELD_FLOAT, FIELD_DOUBLE };

FieldType field_type_of(const char *format)
{
    size_t length = strlen(format);
    if (length >= 2 && strcmp(format + length - 2, "lf") == 0)
        return FIELD_DOUBLE;
    if (length >= 1 && format[length - 1] == 'f')
        return FIELD_FLOAT;
    if (length >= 1 && format[length - 1] == 'd')
        return FIELD_INT;
    return FIELD_UNKNOWN;
}

}  // namespace

int read_fixed_field(const char *line, short column, const char *format, void *out)
{
    if (line == nullptr || format == nullptr || out == nullptr || column < 0)
        return 0;
    const char *percent = strchr(format, '%');
    if (percent == nullptr || !isdigit(static_cast<unsigned char>(percent[1])))
        return 0;
    size_t width = static_cast<size_t>(percent[1] - '0');

    char field[FIELD_BUFFER_SIZE] = {};
    size_t line_length = strlen(line);
    if (static_cast<size_t>(column) < line_length) {
        size_t available = line_length - static_cast<size_t>(column);
        memcpy(field, line + column, width < available ? width : available);
    }

    // Infinity and NaN (also a float that overflows) count as no number.
    int stored = 0;
    switch (field_type_of(format)) {
    case FIELD_INT: {
        int value;
        if (sscanf(field, "%d", &value) == 1) {
            *static_cast<int *>(out) = value;
            stored = 1;
        }
        break;
    }
    case FIELD_FLOAT: {
        float value;
        if (sscanf(field, "%f", &value) == 1 && std::isfinite(value)) {
            *static_cast<float *>(out) = value;
            stored = 1;
        }
        break;
    }
    case FIELD_DOUBLE: {
        double value;
        if (sscanf(field, "%lf", &value) == 1 && std::isfinite(value)) {
            *static_cast<double *>(out) = value;
            stored = 1;
        }
        break;
    }
    case FIELD_UNKNOWN:
        break;
    }
    return stored;
}
