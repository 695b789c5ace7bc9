// Line syntax shared by the programs' INI section readers: the value of a key
// line and the walk through a comma-separated list of numbers that may go on
// over several lines. Each program finds its section and matches keys itself.
#pragma once
#include <cstdint>
#include <cstdio>

// Size of the caller's line buffer; lines are read at most 254 characters at
// a time (fgets with INI_LINE_SIZE - 1).
constexpr int INI_LINE_SIZE = 256;

// Returns the value of a key line: the text after the first '=' past its
// leading blanks (' ' only; a tab belongs to the value). The value ends at the
// line end ('\n' or "\r\n", cut off in place) and, with cut_at_blank nonzero,
// at its first blank (a NUL is written there). A line without '=' is made the
// empty text and returned.
char *ini_value(char *line, int16_t cut_at_blank);

// Returns a pointer to the first digit of the list entry after the one at
// line, or nullptr when the list has ended. line points at the current entry,
// in the caller's line or in buf. After a trailing comma the next lines of fp
// are read into buf (INI_LINE_SIZE characters), skipping lines that begin with
// ';' or '#'; the end of the file, '[' or a letter ends the list (the line
// that ended it stays in buf). Signs and points before an entry's first digit
// are passed over.
char *ini_next_list_number(char *line, char *buf, FILE *fp);
