// Text form of a LongStationIdentifier, "[[network:]station:]component": read
// from the right on parsing, non-empty parts joined by colons on formatting.
// The identifier is handled as its 32-byte body (the layout SUDS files hold),
// through a byte pointer, never as a struct; its layout is SUDS_LONGSTATID_*
// of suds_types.h. Also the normalisations of a StationIdentifier's station
// name that programs telling channels apart apply before comparing names, and
// that comparison.
#pragma once
#include <cstdint>

// Room for the longest text form: 7 + ':' + 15 + ':' + 7 characters and NUL.
constexpr int STATION_ID_TEXT_SIZE = 32;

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

// True when any of the identifier's three parts (read as format_long_station_id
// reads them) is not empty: the identifier names a channel of its own.
bool long_station_id_is_set(const uint8_t *id);

// True when the two identifiers have equal network, station and component
// texts, each part read up to its NUL but never beyond 7, 15 or 7 characters,
// compared byte for byte (letter case counts). Two empty identifiers are equal.
bool long_station_ids_equal(const uint8_t *a, const uint8_t *b);

// Clears the bytes of the five-byte station name in the StationIdentifier at
// station_id that follow its end, and its trailing blanks, so a name matches
// whatever its writer left after the terminator and whether or not it was
// padded with blanks ("GAP " and "GAP" are one name).
void clear_station_name_tail(uint8_t *station_id);

// True when the station names of the two StationIdentifiers are equal, each
// read up to its NUL but never beyond five characters, trailing blanks left
// out, compared byte for byte (letter case counts).
bool station_names_equal(const uint8_t *a, const uint8_t *b);

// Upper-cases the letters a to z of the station name in the StationIdentifier
// at station_id, up to its NUL but never beyond its five characters.
void upper_case_station_name(uint8_t *station_id);
