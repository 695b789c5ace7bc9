// The structure initialiser: each case names a byte offset in the body image
// of an initialised structure and the value the format's defaults put there.
#include <gtest/gtest.h>

#include <cstring>

#include "suds_bytes.h"
#include "suds_init.h"

namespace {

enum ValueKind { CHAR, INT16, INT32, FLOAT, DOUBLE_BITS, TEXT };

struct InitCase {
    int16_t type;
    int32_t offset;
    ValueKind kind;
    double number;      // CHAR, INT16, INT32, FLOAT
    uint64_t bits;      // DOUBLE_BITS
    const char *text;   // TEXT: compared with its NUL
};

constexpr uint64_t UNSET_BITS = 0xC1DFFFF4A0000000ull;
constexpr uint64_t MINUS_32767_BITS = 0xC0DFFFC000000000ull;

const InitCase init_cases[] = {
    // DescripTrace
    {SudsType::DescripTrace, 0, TEXT, 0, 0, "unk"},
    {SudsType::DescripTrace, 4, TEXT, 0, 0, ""},
    {SudsType::DescripTrace, 9, CHAR, '_', 0, nullptr},
    {SudsType::DescripTrace, 10, INT16, 0, 0, nullptr},
    {SudsType::DescripTrace, 12, DOUBLE_BITS, 0, UNSET_BITS, nullptr},
    {SudsType::DescripTrace, 20, INT16, -32767, 0, nullptr},
    {SudsType::DescripTrace, 22, CHAR, '_', 0, nullptr},
    {SudsType::DescripTrace, 23, CHAR, '_', 0, nullptr},
    {SudsType::DescripTrace, 24, INT16, 0, 0, nullptr},
    {SudsType::DescripTrace, 28, INT32, -32767, 0, nullptr},
    {SudsType::DescripTrace, 32, FLOAT, -32767.0, 0, nullptr},
    {SudsType::DescripTrace, 44, FLOAT, -32767.0, 0, nullptr},
    {SudsType::DescripTrace, 48, INT32, -32767, 0, nullptr},
    {SudsType::DescripTrace, 52, DOUBLE_BITS, 0, 0, nullptr},
    {SudsType::DescripTrace, 60, FLOAT, 0.0, 0, nullptr},
    {SudsType::DescripTrace, 64, TEXT, 0, 0, ""},
    // Feature: observed phase 0, phase time unset, time of pick unset as int32
    {SudsType::Feature, 12, INT16, 0, 0, nullptr},
    {SudsType::Feature, 14, CHAR, '_', 0, nullptr},
    {SudsType::Feature, 16, INT16, -32767, 0, nullptr},
    {SudsType::Feature, 24, DOUBLE_BITS, 0, UNSET_BITS, nullptr},
    {SudsType::Feature, 32, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Feature, 40, INT32, -2147472000, 0, nullptr},
    {SudsType::Feature, 44, INT16, 0, 0, nullptr},
    {SudsType::Feature, 46, INT16, -32767, 0, nullptr},
    // Origin
    {SudsType::Origin, 0, INT32, -32767, 0, nullptr},
    {SudsType::Origin, 4, INT16, 0, 0, nullptr},
    {SudsType::Origin, 11, CHAR, '_', 0, nullptr},
    {SudsType::Origin, 16, DOUBLE_BITS, 0, UNSET_BITS, nullptr},
    {SudsType::Origin, 24, DOUBLE_BITS, 0, MINUS_32767_BITS, nullptr},
    {SudsType::Origin, 56, TEXT, 0, 0, ""},
    {SudsType::Origin, 82, INT16, -32767, 0, nullptr},
    {SudsType::Origin, 96, INT32, -2147472000, 0, nullptr},
    // Calibration: first and last pole and zero, both parts; times
    {SudsType::Calibration, 12, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Calibration, 20, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Calibration, 32, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Calibration, 20 + 16 * 29 + 12, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Calibration, 500, INT32, -2147472000, 0, nullptr},
    {SudsType::Calibration, 504, INT32, -2147472000, 0, nullptr},
    // Comment: all four fields
    {SudsType::Comment, 0, INT16, -32767, 0, nullptr},
    {SudsType::Comment, 6, INT16, -32767, 0, nullptr},
    // Layers "spare" lies beyond the 24-byte body, in the image
    {SudsType::Layers, 20, INT16, -32767, 0, nullptr},
    {SudsType::Layers, 24, INT16, -32767, 0, nullptr},
    // StructureTag: sync 'S', machine type 'M' (first character of "MACHINE")
    {SudsType::StructureTag, 0, CHAR, 'S', 0, nullptr},
    {SudsType::StructureTag, 1, CHAR, 'M', 0, nullptr},
    {SudsType::StructureTag, 4, INT32, -32767, 0, nullptr},
    // Arrays: only the first element takes the default
    {SudsType::Error, 0, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Error, 4, FLOAT, 0.0, 0, nullptr},
    {SudsType::Moment, 2, CHAR, '_', 0, nullptr},
    {SudsType::Moment, 3, CHAR, 0, 0, nullptr},
    {SudsType::Moment, 8, FLOAT, -32767.0, 0, nullptr},
    {SudsType::Moment, 12, FLOAT, 0.0, 0, nullptr},
    // Equipment: all three identifiers, serial number written over the third
    {SudsType::Equipment, 24, TEXT, 0, 0, "unk"},
    {SudsType::Equipment, 32, TEXT, 0, 0, ""},
    {SudsType::Equipment, 52, INT32, -2147472000, 0, nullptr},
    // TimeCorrection doubles 0.0, AtoDinfo flag word 0
    {SudsType::TimeCorrection, 12, DOUBLE_BITS, 0, 0, nullptr},
    {SudsType::AtoDinfo, 4, INT16, 0, 0, nullptr},
};

TEST(SudsInit, FieldsTakeTheirNoValueDefaults)
{
    for (const InitCase &c : init_cases) {
        SudsStructBuffer buf;
        memset(&buf, 0x5A, sizeof buf);
        buf.type = c.type;
        suds_init_struct(&buf);
        EXPECT_EQ(buf.data_length, 0);
        const uint8_t *p = buf.body + c.offset;
        SCOPED_TRACE(testing::Message() << "type " << c.type << " offset " << c.offset);
        switch (c.kind) {
        case CHAR: EXPECT_EQ(p[0], static_cast<uint8_t>(c.number)); break;
        case INT16: EXPECT_EQ(suds_load_int16(p), static_cast<int16_t>(c.number)); break;
        case INT32: EXPECT_EQ(suds_load_int32(p), static_cast<int32_t>(c.number)); break;
        case FLOAT: EXPECT_EQ(suds_load_float(p), static_cast<float>(c.number)); break;
        case DOUBLE_BITS:
            EXPECT_EQ(static_cast<uint64_t>(suds_load_uint32(p)) |
                          static_cast<uint64_t>(suds_load_uint32(p + 4)) << 32,
                      c.bits);
            break;
        case TEXT: EXPECT_EQ(memcmp(p, c.text, strlen(c.text) + 1), 0); break;
        }
    }
}

TEST(SudsInit, UnsetTimeHasTheFormatsBitPatterns)
{
    uint8_t bytes[8];
    suds_store_int32(bytes, SUDS_UNSET_TIME);
    EXPECT_EQ(suds_load_uint32(bytes), 0x80002D80u);
    suds_store_double(bytes, SUDS_UNSET_TIME);
    const uint8_t expected[8] = {0x00, 0x00, 0x00, 0xA0, 0xF4, 0xFF, 0xDF, 0xC1};
    EXPECT_EQ(memcmp(bytes, expected, 8), 0);
}

TEST(SudsInit, BytesBeyondTheBodyKeepWhatTheImageHeld)
{
    struct Beyond {
        int16_t type;
        int32_t first_kept;  // first image byte left as it was
    };
    const Beyond cases[] = {
        {SudsType::Feature, 80},
        {SudsType::Layers, 26},            // 24 and 25 hold "spare"
        {SudsType::Profile, 8},            // 6 and 7 hold "not right"
        {SudsType::NoStruct, 1},           // 0 holds the empty "junk"
        {SudsType::Calibration, SUDS_MAX_BODY},
    };
    for (const Beyond &c : cases) {
        SudsStructBuffer buf;
        memset(&buf, 0xAA, sizeof buf);
        buf.type = c.type;
        suds_init_struct(&buf);
        for (int32_t b = c.first_kept; b < SUDS_MAX_BODY; b++)
            ASSERT_EQ(buf.body[b], 0xAA) << "type " << c.type << " byte " << b;
    }
    SudsStructBuffer junk;
    memset(&junk, 0xAA, sizeof junk);
    junk.type = SudsType::NoStruct;
    suds_init_struct(&junk);
    EXPECT_EQ(junk.body[0], 0);
}

TEST(SudsInit, ProfileBytesBetweenBodyAndRecordAreUntouched)
{
    // The 4-byte body is cleared, "not right" set at 6; bytes 4 and 5 stay.
    SudsStructBuffer buf;
    memset(&buf, 0xAA, sizeof buf);
    buf.type = SudsType::Profile;
    suds_init_struct(&buf);
    const uint8_t expected[8] = {0, 0, 0, 0, 0xAA, 0xAA, 0x01, 0x80};
    EXPECT_EQ(memcmp(buf.body, expected, 8), 0);
}

}  // namespace
