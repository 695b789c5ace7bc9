// Trailing-blank trimmer for fixed-length text fields taken from text lines
// or record fields; it never reads or writes outside the field.
#pragma once

// Walks back from field[length - 1] and replaces each white-space character
// (blank, tab, newline, carriage return, vertical tab, form feed) by NUL
// until another character is met; never goes before field[0]. A length of 0
// or less changes nothing. Returns field.
char *trim_trailing_blanks(char *field, int length);
