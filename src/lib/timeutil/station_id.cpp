// The text form of a LongStationIdentifier body, its comparison, and the
// normalisations and comparison of a StationIdentifier's station name. Every
// part is copied with its field's width as a bound, so neither a long text
// nor an identifier without terminators can overrun a buffer.
#include "station_id.h"

#include <cstring>

#include "suds_types.h"

constexpr size_t STATION_TEXT_WORK_SIZE = 128;   // the text is read up to 127

// Copies the first `length` characters of text (fewer if the field is
// narrower) into the field at id + offset, NUL-terminated.
static void store_part(uint8_t *id, int offset, int field_size, const char *text, size_t length)
{
    size_t room = static_cast<size_t>(field_size - 1);
    if (length > room)
        length = room;
    memcpy(id + offset, text, length);
    id[offset + length] = 0;
}

static void store_network(uint8_t *id, const char *text)
{
    store_part(id, SUDS_LONGSTATID_NETWORK, SUDS_LONGSTATID_NETWORK_LENGTH, text, strlen(text));
}

static void store_station(uint8_t *id, const char *text)
{
    store_part(id, SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH, text, strlen(text));
}

static void store_component(uint8_t *id, const char *text)
{
    store_part(id, SUDS_LONGSTATID_COMPONENT, SUDS_LONGSTATID_COMPONENT_LENGTH, text,
               strlen(text));
}

uint8_t *parse_long_station_id(uint8_t *id, const char *text)
{
    memset(id, 0, SUDS_LONGSTATID_SIZE);
    if (text == nullptr)
        return id;
    char work[STATION_TEXT_WORK_SIZE];
    size_t length = strnlen(text, sizeof work - 1);
    memcpy(work, text, length);
    work[length] = '\0';

    // Read from the right: component, then station, then all the rest.
    char *last_colon = strrchr(work, ':');
    if (last_colon == nullptr) {
        store_component(id, work);
        return id;
    }
    store_component(id, last_colon + 1);
    *last_colon = '\0';
    char *station_colon = strrchr(work, ':');
    if (station_colon == nullptr) {
        store_station(id, work);
        return id;
    }
    store_station(id, station_colon + 1);
    *station_colon = '\0';
    store_network(id, work);
    return id;
}

// Appends the field at id + offset, read up to its NUL or its width less one,
// after a colon when out already holds text.
static void append_part(char *out, size_t *used, const uint8_t *id, int offset, int field_size)
{
    const char *part = reinterpret_cast<const char *>(id + offset);
    size_t length = strnlen(part, static_cast<size_t>(field_size - 1));
    if (length == 0)
        return;
    if (*used > 0)
        out[(*used)++] = ':';
    memcpy(out + *used, part, length);
    *used += length;
    out[*used] = '\0';
}

char *format_long_station_id(char *out, const uint8_t *id)
{
    size_t used = 0;
    out[0] = '\0';
    append_part(out, &used, id, SUDS_LONGSTATID_NETWORK, SUDS_LONGSTATID_NETWORK_LENGTH);
    append_part(out, &used, id, SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH);
    append_part(out, &used, id, SUDS_LONGSTATID_COMPONENT, SUDS_LONGSTATID_COMPONENT_LENGTH);
    return out;
}

// The part of the field at id + offset as format_long_station_id reads it.
static size_t part_length(const uint8_t *id, int offset, int field_size)
{
    return strnlen(reinterpret_cast<const char *>(id + offset),
                   static_cast<size_t>(field_size - 1));
}

static bool parts_equal(const uint8_t *a, const uint8_t *b, int offset, int field_size)
{
    size_t length = part_length(a, offset, field_size);
    return length == part_length(b, offset, field_size) &&
           memcmp(a + offset, b + offset, length) == 0;
}

bool long_station_id_is_set(const uint8_t *id)
{
    return part_length(id, SUDS_LONGSTATID_NETWORK, SUDS_LONGSTATID_NETWORK_LENGTH) > 0 ||
           part_length(id, SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH) > 0 ||
           part_length(id, SUDS_LONGSTATID_COMPONENT, SUDS_LONGSTATID_COMPONENT_LENGTH) > 0;
}

bool long_station_ids_equal(const uint8_t *a, const uint8_t *b)
{
    return parts_equal(a, b, SUDS_LONGSTATID_NETWORK, SUDS_LONGSTATID_NETWORK_LENGTH) &&
           parts_equal(a, b, SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH) &&
           parts_equal(a, b, SUDS_LONGSTATID_COMPONENT, SUDS_LONGSTATID_COMPONENT_LENGTH);
}

// Length of the station name of a StationIdentifier: up to its NUL, never
// beyond its five characters, trailing blanks left out.
static size_t station_name_length(const uint8_t *station_id)
{
    const uint8_t *name = station_id + SUDS_STATID_STATION;
    size_t length = strnlen(reinterpret_cast<const char *>(name), SUDS_STATID_STATION_LENGTH);
    while (length > 0 && name[length - 1] == ' ')
        length--;
    return length;
}

void clear_station_name_tail(uint8_t *station_id)
{
    size_t length = station_name_length(station_id);
    memset(station_id + SUDS_STATID_STATION + length, 0, SUDS_STATID_STATION_LENGTH - length);
}

bool station_names_equal(const uint8_t *a, const uint8_t *b)
{
    size_t length = station_name_length(a);
    return length == station_name_length(b) &&
           memcmp(a + SUDS_STATID_STATION, b + SUDS_STATID_STATION, length) == 0;
}

void upper_case_station_name(uint8_t *station_id)
{
    uint8_t *name = station_id + SUDS_STATID_STATION;
    for (int i = 0; i < SUDS_STATID_STATION_LENGTH && name[i] != '\0'; i++) {
        if (name[i] >= 'a' && name[i] <= 'z')
            name[i] = static_cast<uint8_t>(name[i] - 'a' + 'A');
    }
}
