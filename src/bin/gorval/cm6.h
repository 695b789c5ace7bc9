// The GSE2.0 arithmetic of a DAT2 block: CM6 coding of one value, the
// second difference of a sample and the running CHK2 checksum. Pure
// functions on 32-bit values, computed in 64 bits so that no value of a
// trace, the extremes included, meets undefined behaviour.
#pragma once

#include <cstdint>

// Most characters one value takes in CM6.
inline constexpr int CM6_MAX_CHARACTERS = 7;

// The 64 CM6 characters by index: '+', '-', digits, upper, lower case.
extern const char cm6_alphabet[65];

// The modulus of the GSE2.0 checksum.
inline constexpr int32_t GSE_CHECKSUM_MODULUS = 100000000;

// Returns 2 to the power n for n from 0 to 31, else 0.
int64_t power_of_two(int32_t n);

// Codes value in CM6 into out (room for CM6_MAX_CHARACTERS, no NUL added).
// Returns the number of characters, 1 to 7.
int cm6_encode(int32_t value, char *out);

// Returns the second difference value - 2 * previous + before_previous,
// wrapped to 32 bits two's complement as a GSE2.0 decoder integrates it.
int32_t second_difference(int32_t value, int32_t previous, int32_t before_previous);

// Returns checksum after adding one sample value: the value, reduced by the
// modulus (sign kept) when its magnitude reaches it, is added, and the sum
// is reduced likewise. checksum lies within +-(modulus - 1).
int32_t gse_checksum_step(int32_t checksum, int32_t value);
