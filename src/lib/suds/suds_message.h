// The process-wide message buffer in which the SUDS library and the time
// library leave the text of their last failure. Programs fetch and print it.
#pragma once

enum { SUDS_MESSAGE_SIZE = 256 };

extern char suds_message[SUDS_MESSAGE_SIZE];

// Returns the text of the last failure (empty when none was recorded).
const char *suds_error_text(void);

// Replaces the message by the printf-style text; a text longer than 255
// characters is cut, never overrun.
void suds_set_message(const char *format, ...) __attribute__((format(printf, 1, 2)));
