// Long station identifier text: parts read from the right, empty parts, parts
// and texts longer than their fields (cut, never overrun), identifiers whose
// fields use their whole width without a terminator, and the round trips;
// their comparison; the normalisations of a short station name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "station_id.h"
#include "suds_types.h"

namespace {

constexpr int GUARD = 16;
constexpr uint8_t GUARD_BYTE = 0xA5;

// An identifier body with guard bytes after it, to catch a write past byte 32.
struct GuardedId {
    uint8_t bytes[SUDS_LONGSTATID_SIZE + GUARD];
};

std::string field(const uint8_t *id, int offset, int size)
{
    return std::string(reinterpret_cast<const char *>(id + offset),
                       strnlen(reinterpret_cast<const char *>(id + offset), size));
}

std::string network_of(const uint8_t *id)
{
    return field(id, SUDS_LONGSTATID_NETWORK, SUDS_LONGSTATID_NETWORK_LENGTH);
}

std::string station_of(const uint8_t *id)
{
    return field(id, SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH);
}

std::string component_of(const uint8_t *id)
{
    return field(id, SUDS_LONGSTATID_COMPONENT, SUDS_LONGSTATID_COMPONENT_LENGTH);
}

void make_id(uint8_t *id, const char *network, const char *station, const char *component)
{
    memset(id, 0, SUDS_LONGSTATID_SIZE);
    memcpy(id + SUDS_LONGSTATID_NETWORK, network, strlen(network));
    memcpy(id + SUDS_LONGSTATID_STATION, station, strlen(station));
    memcpy(id + SUDS_LONGSTATID_COMPONENT, component, strlen(component));
}

TEST(ParseLongStationId, ReadsPartsFromTheRight)
{
    std::string over_long = "XX:" + std::string(130, 'S') + ":Z";   // cut at 127: "Z" is lost
    struct Case { std::string text; const char *network, *station, *component; } cases[] = {
        {"BK:CMB:BHZ", "BK", "CMB", "BHZ"},
        {"CMB:BHZ", "", "CMB", "BHZ"},
        {"BHZ", "", "", "BHZ"},
        {"A:B:C:D", "A:B", "C", "D"},
        {":CMB:", "", "CMB", ""},
        {"::", "", "", ""},
        {"", "", "", ""},
        {"bk:cmb:bhz", "bk", "cmb", "bhz"},
        {"ABCDEFG:ABCDEFGHIJKLMNO:ABCDEFG", "ABCDEFG", "ABCDEFGHIJKLMNO", "ABCDEFG"},
        {"NETWORK1:STATIONNAME12345:COMPONENT", "NETWORK", "STATIONNAME1234", "COMPONE"},
        {"A:B:C:D:E:F:G:H:I", "A:B:C:D", "H", "I"},
        {over_long, "", "XX", "SSSSSSS"},
    };
    for (const auto &c : cases) {
        GuardedId id;
        memset(id.bytes, GUARD_BYTE, sizeof id.bytes);
        EXPECT_EQ(parse_long_station_id(id.bytes, c.text.c_str()), id.bytes);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(network_of(id.bytes), c.network);
        EXPECT_EQ(station_of(id.bytes), c.station);
        EXPECT_EQ(component_of(id.bytes), c.component);
        // Every field is terminated inside itself, unused bytes are zero and
        // nothing past the 32 bytes is touched.
        EXPECT_EQ(id.bytes[SUDS_LONGSTATID_NETWORK_LENGTH - 1], 0);
        EXPECT_EQ(id.bytes[SUDS_LONGSTATID_STATION + SUDS_LONGSTATID_STATION_LENGTH - 1], 0);
        EXPECT_EQ(id.bytes[SUDS_LONGSTATID_COMPONENT + SUDS_LONGSTATID_COMPONENT_LENGTH - 1], 0);
        for (int i = 0; i < GUARD; i++)
            ASSERT_EQ(id.bytes[SUDS_LONGSTATID_SIZE + i], GUARD_BYTE);
    }
}

TEST(ParseLongStationId, NullTextGivesAnEmptyIdentifier)
{
    uint8_t id[SUDS_LONGSTATID_SIZE];
    memset(id, 'x', sizeof id);
    parse_long_station_id(id, nullptr);
    for (uint8_t byte : id)
        EXPECT_EQ(byte, 0);
}

TEST(FormatLongStationId, JoinsTheNonEmptyParts)
{
    struct Case { const char *network, *station, *component, *text; } cases[] = {
        {"BK", "CMB", "BHZ", "BK:CMB:BHZ"},
        {"BK", "", "BHZ", "BK:BHZ"},
        {"", "CMB", "", "CMB"},
        {"", "", "BHZ", "BHZ"},
        {"BK", "", "", "BK"},
        {"", "", "", ""},
        {"ABCDEFG", "ABCDEFGHIJKLMNO", "ABCDEFG", "ABCDEFG:ABCDEFGHIJKLMNO:ABCDEFG"},
    };
    for (const Case &c : cases) {
        uint8_t id[SUDS_LONGSTATID_SIZE];
        make_id(id, c.network, c.station, c.component);
        char out[STATION_ID_TEXT_SIZE];
        EXPECT_EQ(format_long_station_id(out, id), out);
        EXPECT_STREQ(out, c.text);
    }
}

TEST(FormatLongStationId, FieldsWithoutTerminatorsAreReadToTheirWidth)
{
    // A body from a damaged file: all 32 bytes are letters, no NUL anywhere.
    uint8_t id[SUDS_LONGSTATID_SIZE];
    memset(id, 'N', SUDS_LONGSTATID_NETWORK_LENGTH);
    memset(id + SUDS_LONGSTATID_STATION, 'S', SUDS_LONGSTATID_STATION_LENGTH);
    memset(id + SUDS_LONGSTATID_COMPONENT, 'C', SUDS_LONGSTATID_COMPONENT_LENGTH);
    char out[STATION_ID_TEXT_SIZE + GUARD];
    memset(out, GUARD_BYTE, sizeof out);
    format_long_station_id(out, id);
    EXPECT_STREQ(out, "NNNNNNN:SSSSSSSSSSSSSSS:CCCCCCC");
    EXPECT_EQ(strlen(out), size_t(STATION_ID_TEXT_SIZE - 1));
    for (int i = STATION_ID_TEXT_SIZE; i < STATION_ID_TEXT_SIZE + GUARD; i++)
        EXPECT_EQ(static_cast<uint8_t>(out[i]), GUARD_BYTE);
}

TEST(LongStationId, RoundTrips)
{
    struct Case { const char *network, *station, *component, *back_network, *back_station,
                  *back_component; } cases[] = {
        {"BK", "CMB", "BHZ", "BK", "CMB", "BHZ"},
        {"BK", "", "BHZ", "", "BK", "BHZ"},    // the network comes back as the station
        {"", "CMB", "", "", "", "CMB"},        // a lone station comes back as a component
        {"", "CMB", "BHZ", "", "CMB", "BHZ"},
    };
    for (const Case &c : cases) {
        uint8_t id[SUDS_LONGSTATID_SIZE], back[SUDS_LONGSTATID_SIZE];
        make_id(id, c.network, c.station, c.component);
        char text[STATION_ID_TEXT_SIZE];
        parse_long_station_id(back, format_long_station_id(text, id));
        SCOPED_TRACE(text);
        EXPECT_EQ(network_of(back), c.back_network);
        EXPECT_EQ(station_of(back), c.back_station);
        EXPECT_EQ(component_of(back), c.back_component);
    }
}

TEST(LongStationId, ComparesThePartsAsTheirTextReadsThem)
{
    struct Case { const char *network_a, *station_a, *component_a, *network_b, *station_b,
                  *component_b; bool equal; } cases[] = {
        {"XX", "ABC", "HHZ", "XX", "ABC", "HHZ", true},
        {"XX", "ABC", "HHZ", "XX", "ABC", "HHN", false},
        {"XX", "ARC01", "HHZ", "XX", "ARC02", "HHZ", false},
        {"XX", "ABC", "HHZ", "YY", "ABC", "HHZ", false},
        {"", "ABC", "HHZ", "XX", "ABC", "HHZ", false},
        {"XX", "abc", "HHZ", "XX", "ABC", "HHZ", false},   // letter case counts
        {"", "", "", "", "", "", true},
        {"", "ABC", "", "", "", "ABC", false},             // same text, other part
    };
    for (const Case &c : cases) {
        uint8_t a[SUDS_LONGSTATID_SIZE], b[SUDS_LONGSTATID_SIZE];
        make_id(a, c.network_a, c.station_a, c.component_a);
        make_id(b, c.network_b, c.station_b, c.component_b);
        SCOPED_TRACE(std::string(c.station_a) + " / " + c.station_b);
        EXPECT_EQ(long_station_ids_equal(a, b), c.equal);
        EXPECT_EQ(long_station_ids_equal(b, a), c.equal);
    }
}

TEST(LongStationId, BytesAfterAPartsEndAreNoPartOfIt)
{
    uint8_t a[SUDS_LONGSTATID_SIZE], b[SUDS_LONGSTATID_SIZE];
    make_id(a, "XX", "ABC", "HHZ");
    make_id(b, "XX", "ABC", "HHZ");
    memcpy(b + SUDS_LONGSTATID_STATION + 4, "junk", 4);            // after the NUL
    b[SUDS_LONGSTATID_COMPONENT + SUDS_LONGSTATID_COMPONENT_LENGTH - 1] = 'Q';
    EXPECT_TRUE(long_station_ids_equal(a, b));
    // A part that fills its field without a terminator ends at its width.
    memset(a + SUDS_LONGSTATID_NETWORK, 'N', SUDS_LONGSTATID_NETWORK_LENGTH);
    memset(b + SUDS_LONGSTATID_NETWORK, 'N', SUDS_LONGSTATID_NETWORK_LENGTH - 1);
    b[SUDS_LONGSTATID_NETWORK + SUDS_LONGSTATID_NETWORK_LENGTH - 1] = '\0';
    EXPECT_TRUE(long_station_ids_equal(a, b));
}

TEST(LongStationId, IsSetWhenAnyPartHasText)
{
    struct Case { const char *network, *station, *component; bool set; } cases[] = {
        {"", "", "", false}, {"XX", "", "", true}, {"", "ABC", "", true}, {"", "", "Z", true},
    };
    for (const Case &c : cases) {
        uint8_t id[SUDS_LONGSTATID_SIZE];
        make_id(id, c.network, c.station, c.component);
        EXPECT_EQ(long_station_id_is_set(id), c.set);
    }
    uint8_t junk[SUDS_LONGSTATID_SIZE] = {};
    junk[SUDS_LONGSTATID_STATION + SUDS_LONGSTATID_STATION_LENGTH - 1] = 'x';   // past the text
    EXPECT_FALSE(long_station_id_is_set(junk));
}

// The station name's normalisations touch the five name bytes only: the
// network, component and instrument type around them stay as stored.
TEST(StationName, TailClearedAndLettersUpperCasedWithinTheName)
{
    struct Case { const char *name; const char *cleared, *upper; } cases[] = {
        // five bytes of the name field as stored; after each normalisation
        {"abc\0x", "abc\0\0", "ABC\0x"},     // bytes after the end
        {"ab1cd", "ab1cd", "AB1CD"},           // a whole name has no end
        {"\0zzzz", "\0\0\0\0\0", "\0zzzz"},   // an empty name
        {"a\xe9z\0\0", "a\xe9z\0\0", "A\xe9Z\0\0"},   // only a to z change
        {"gap \0", "gap\0\0", "GAP \0"},     // trailing blanks are no part of it
        {"ab   ", "ab\0\0\0", "AB   "},      // ... also when they fill the field
        {"a b \0", "a b\0\0", "A B \0"},     // a blank inside stays
        {"ab\0 x", "ab\0\0\0", "AB\0 x"},   // blanks after the end are tail
        {"     ", "\0\0\0\0\0", "     "},   // all blanks: an empty name
    };
    for (const Case &c : cases) {
        uint8_t id[SUDS_STATID_SIZE + GUARD];
        memset(id, 'k', sizeof id);   // network, component, type and guard bytes
        memcpy(id + SUDS_STATID_STATION, c.name, SUDS_STATID_STATION_LENGTH);
        uint8_t expected[sizeof id];
        memcpy(expected, id, sizeof id);
        SCOPED_TRACE(std::string(c.name, SUDS_STATID_STATION_LENGTH));

        uint8_t cleared[sizeof id];
        memcpy(cleared, id, sizeof id);
        clear_station_name_tail(cleared);
        memcpy(expected + SUDS_STATID_STATION, c.cleared, SUDS_STATID_STATION_LENGTH);
        EXPECT_EQ(memcmp(cleared, expected, sizeof id), 0);

        upper_case_station_name(id);
        memcpy(expected + SUDS_STATID_STATION, c.upper, SUDS_STATID_STATION_LENGTH);
        EXPECT_EQ(memcmp(id, expected, sizeof id), 0);
    }
}

// Names are compared as clear_station_name_tail leaves them: up to their
// end, trailing blanks left out, letter case counting; nothing else of the
// two identifiers takes part.
TEST(StationName, EqualWithoutTrailingBlanks)
{
    struct Case { const char *a, *b; bool equal; } cases[] = {
        {"GAP\0\0", "GAP\0\0", true},
        {"GAP \0", "GAP\0\0", true},      // written before and after the trim
        {"AB   ", "AB\0XY", true},         // a full field of blanks, a tail of bytes
        {"ABCDE", "ABCDE", true},           // no terminator in either
        {"ABCD ", "ABCD\0", true},
        {"\0\0\0\0\0", "     ", true},   // empty and all blanks
        {"GAP\0\0", "GAPS\0", false},
        {" GAP\0", "GAP\0\0", false},      // a leading blank counts
        {"A B\0\0", "AB\0\0\0", false},
        {"gap\0\0", "GAP\0\0", false},    // case counts
        {"ABCDE", "ABCDF", false},
    };
    for (const Case &c : cases) {
        uint8_t a[SUDS_STATID_SIZE];
        uint8_t b[SUDS_STATID_SIZE];
        memset(a, 'n', sizeof a);
        memset(b, 'm', sizeof b);   // other fields differ: only the names count
        memcpy(a + SUDS_STATID_STATION, c.a, SUDS_STATID_STATION_LENGTH);
        memcpy(b + SUDS_STATID_STATION, c.b, SUDS_STATID_STATION_LENGTH);
        SCOPED_TRACE(std::string(c.a, SUDS_STATID_STATION_LENGTH) + " / " +
                     std::string(c.b, SUDS_STATID_STATION_LENGTH));
        EXPECT_EQ(station_names_equal(a, b), c.equal);
        EXPECT_EQ(station_names_equal(b, a), c.equal);
    }
}

}  // namespace
