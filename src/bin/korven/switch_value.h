// The decimal number of a switch or of a single-number INI value.
#pragma once
#include <cstdint>

// Reads the decimal integer at the start of text: leading blanks and one
// sign allowed, reading stops at the first other character, no digits give
// 0. A number beyond the 32-bit range gives INT32_MIN or INT32_MAX, so a
// range check on the result refuses it instead of seeing a wrapped value.
int32_t switch_value_int32(const char *text);

// The same number taken as a 16-bit number: its low 16 bits, so 65539
// reads as 3 (and a saturated number as -1).
int16_t switch_value_int16(const char *text);
