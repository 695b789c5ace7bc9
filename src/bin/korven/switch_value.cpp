// Decimal numbers of switches and single INI values, saturated at the 32-bit
// range rather than wrapped; the 16-bit fields take the low 16 bits of that.
#include "switch_value.h"

#include <cstdlib>

int32_t switch_value_int32(const char *text)
{
    long long value = strtoll(text, nullptr, 10);
    if (value > INT32_MAX)
        return INT32_MAX;
    if (value < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

int16_t switch_value_int16(const char *text)
{
    return static_cast<int16_t>(static_cast<uint16_t>(switch_value_int32(text)));
}
