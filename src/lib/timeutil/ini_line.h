// Line syntax shared by the programs' INI section readers: the reader of one
// whole line, the value of a key line and the walk through a comma-separated
// list of numbers that may go on over several lines. Each program finds its
// section, matches keys and prints its warnings itself.
#pragma once
#include <cstdint>
#include <cstdio>

// Longest INI line taken whole. Users write long number lists on one line;
// the rest of a longer line is dropped, never read as a line of its own.
constexpr int INI_LINE_MAX = 16384;

// Size of a caller's line buffer: a whole line and its NUL.
constexpr int INI_LINE_SIZE = INI_LINE_MAX + 1;

// Size of the buffer for ini_format_cut_warning.
constexpr int INI_WARNING_SIZE = 128;

// Reads the next line of fp into line (INI_LINE_SIZE bytes) without its line
// end ("\n" or "\r\n"). Of a line longer than INI_LINE_MAX characters the
// first INI_LINE_MAX are kept, the rest is skipped and *cut is set to true
// (false otherwise). Returns the number of characters kept, or -1 at the end
// of the file (or on a read error) with nothing read; line then holds the
// empty text. fp at its end afterwards (feof) means the line had no line end.
long ini_read_line(FILE *fp, char *line, bool *cut);

// Writes into warning (INI_WARNING_SIZE bytes) the text that a reader prints
// for a line whose rest was dropped, naming name: a key, or the line itself,
// of which the text before its first '=' (at most 32 characters, trailing
// blanks removed) is shown. The text begins with "\nWARNING: ".
void ini_format_cut_warning(char *warning, const char *name);

// Returns the value of a key line: the text after the first '=' past its
// leading blanks (' ' only; a tab belongs to the value). The value ends at the
// line end ('\n' or "\r\n", cut off in place) and, with cut_at_blank nonzero,
// at its first blank (a NUL is written there). A line without '=' is made the
// empty text and returned.
char *ini_value(char *line, int16_t cut_at_blank);

// Returns a pointer to the first digit of the list entry after the one at
// line, or nullptr when the list has ended. line points at the current entry,
// in the caller's line or in buf. After a trailing comma the next lines of fp
// are read into buf (INI_LINE_SIZE bytes, by ini_read_line), skipping lines
// that begin with ';' or '#'; the end of the file, '[' or a letter ends the
// list (the line that ended it stays in buf). Signs and points before an
// entry's first digit are passed over. When a line read into buf was cut
// (longer than INI_LINE_MAX), *cut is set to true, if cut is given; it is
// never cleared here.
char *ini_next_list_number(char *line, char *buf, FILE *fp, bool *cut = nullptr);
