// Text form of a LongStationIdentifier, "[[network:]station:]component": read
// from the right on parsing, non-empty parts joined by colons on formatting.
// The identifier is handled as its 32-byte body (the layout SUDS files hold),
// through a byte pointer, never as a struct.
#pragma once
#include <cstdint>

// Byte layout of a LongStationIdentifier body: three NUL-terminated texts.
constexpr int LONG_STATION_ID_SIZE = 32;
constexpr int LONG_NETWORK_OFFSET = 0, LONG_NETWORK_SIZE = 8;       // at most 7 characters
constexpr int LONG_STATION_OFFSET = 8, LONG_STATION_SIZE = 16;      // at most 15 characters
constexpr int LONG_COMPONENT_OFFSET = 24, LONG_COMPONENT_SIZE = 8;  // at most 7 characters
constexpr int STATION_ID_TEXT_SIZE = 32;   // 7 + ':' + 15 + ':' + 7 + NUL

// Fills the 32 bytes at id from text and returns id. The text after the last
// colon is the component, the text between the last two colons the station,
// everything before that the network; no colon: a component alone. Only the
// first 127 characters of text are read; a part longer than its field is cut
// to 7, 15 or 7 characters; every part is NUL-terminated. A null text reads as
// empty. Never fails.
uint8_t *parse_long_station_id(uint8_t *id, const char *text);

// Writes the text form of the 32-byte identifier at id into out (at least
// STATION_ID_TEXT_SIZE characters) and returns out. Each part is read up to
// its NUL but never beyond 7, 15 or 7 characters, so out is never overrun.
// All parts empty give the empty text. Never fails.
char *format_long_station_id(char *out, const uint8_t *id);
