// The console printer through which several programs print their errors,
// progress lines and results: formatted text to the standard output stream,
// nothing added, in order with the programs' own prints to stdout.
#pragma once

// Formats like printf and writes the text to stdout, through the same
// buffered stream as direct prints: no newline, no prefix, no flush added.
// Returns the number of characters written, negative on an output error.
int console_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));
