// The look at an input's start that a program makes before it creates,
// empties or appends to a file of the user's: is the input a SUDS file at
// all? Nothing is written here.
#pragma once

#include <cstdint>

// Reads the first structure of the file open as fd (nothing read from it
// yet), then rewinds it so that the next suds_read_struct reads that
// structure again. Returns 1 when the file begins with a structure or holds
// none (an empty file, or one cut inside a first tag that begins as a tag
// does, as every reader takes it); 0 with the text in suds_message when it
// is no SUDS file (out of sync, an unknown machine type, lengths that do
// not fit) or cannot be read (a directory).
int16_t suds_check_start(int16_t fd);
