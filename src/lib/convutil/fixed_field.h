// Fixed-column field reader for text printouts: one field of a line, cut to
// the width its scanf-style format names, converted to int, float or double.
// The printout layouts that use it are prt_printout.h and the map display's.
#pragma once

// Reads the field of `line` that begins at `column` (counted from 0) and is
// as wide as the single decimal digit after the '%' of `format` ("%5f" and
// "%5lf" both give 5), and converts it with scanf rules (leading blanks
// skipped). The format's ending picks the type of *out: "d" an int, "lf" a
// double, "f" a float. Returns 1 when a value was stored, 0 when nothing
// converted (a blank field, a column at or past the line's end, infinity or
// NaN, a format without a width digit or a type it does not know); *out is
// then unchanged.
int read_fixed_field(const char *line, short column, const char *format, void *out);
