// The decimal number of a switch or of a single-number INI value.
#pragma once
#include <cstdint>

// Reads the decimal integer at the start of text: leading blanks and one
// sign allowed, reading stops at the first other character, no digits give
// 0. A number beyond the 32-bit range gives INT32_MIN or INT32_MAX, so a
// range check on the result refuses it instead of seeing a wrapped value.
int32_t switch_value_int32(const char *text);
