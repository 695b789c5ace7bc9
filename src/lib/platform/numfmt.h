// Number texts in the forms the Win32 C library printed: exponents with
// three digits.
#pragma once
#include <cstddef>

// Formats value with format, which holds exactly one %e or %E conversion (with
// its flags, width and precision; other text allowed), and prints the
// exponent with at least three digits ("%.7e" of 1.5 -> "1.5000000e+000").
// The field width counts the longer exponent: one padding blank is dropped
// where there was one. Returns the text length, or -1 when it does not fit
// in size bytes (out empty).
int platform_format_exp3(char *out, size_t size, const char *format, double value);
