// Self-checks of the field table and its companions: records grouped and
// ordered by type, every field inside its body except the format's known
// out-of-body records, body bytes left uncovered only where the format has
// gaps, and the walks that the ASCII form relies on.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "suds_fields.h"

namespace {

// Bytes a record occupies (a code-13 record: the whole array).
int32_t field_width(const SudsFieldDesc &r)
{
    // The width is derived from the field code and count. For example, a float record with count 3
    // spans 12 bytes, and a sub-array of 30 points spans 480. An unknown code yields -1, which the
    // later width checks catch.
    switch (r.field_type) {
    case SUDS_FIELD_CHAR: case SUDS_FIELD_TEXT: return r.count;
    case SUDS_FIELD_INT8: case SUDS_FIELD_HEX8: return 1;
    case SUDS_FIELD_INT16: case SUDS_FIELD_FLAGS16: return 2;
    case SUDS_FIELD_INT32: case SUDS_FIELD_TIME32: return 4;
    case SUDS_FIELD_FLOAT: return 4 * r.count;
    case SUDS_FIELD_DOUBLE: case SUDS_FIELD_EPOCH_TIME: case SUDS_FIELD_LAT_LON: return 8;
    case SUDS_FIELD_STATION_ID: return 12;
    case SUDS_FIELD_SUB_ARRAY: return 16 * r.count;
    case SUDS_FIELD_COMPLEX: return 8;
    case SUDS_FIELD_LONG_STATION_ID: return 32;
    }
    return -1;
}

// The walk starts at the type's first index and stops at the first record of another type or at
// the table end. It therefore relies on the grouping checked below.
std::vector<int32_t> records_of(int32_t type)
{
    std::vector<int32_t> records;
    for (int32_t i = suds_first_field[type];
         i < SUDS_FIELD_COUNT && suds_field_table[i].struct_type == type; i++)
        records.push_back(i);
    return records;
}

struct LeafField {
    int32_t record;
    int32_t offset;  // from the start of the outermost body
};

// The fields that hold values, with sub-structures expanded as the ASCII
// form and the initialiser reach them.
void collect_leaves(int32_t type, int32_t base, std::vector<LeafField> *leaves)
{
    // Sub-structures are expanded recursively with base accumulating offsets. Element k of a
    // sub-array at offset o lands at base + o + 16k, and a single nested structure lands at base +
    // o.
    for (int32_t i : records_of(type)) {
        const SudsFieldDesc &r = suds_field_table[i];
        if (r.field_type == SUDS_FIELD_SUB_ARRAY) {
            for (int32_t k = 0; k < r.count; k++)
                collect_leaves(r.sub_type, base + r.offset + 16 * k, leaves);
        } else if (r.sub_type != 0) {
            collect_leaves(r.sub_type, base + r.offset, leaves);
        } else {
            leaves->push_back({i, base + r.offset});
        }
    }
}

TEST(SudsFieldTable, RecordsAreGroupedByAscendingType)
{
    // Type 0 must start the table, since suds_first_field[0] is expected to be index 0.
    ASSERT_EQ(suds_field_table[0].struct_type, 0);
    for (int32_t i = 1; i < SUDS_FIELD_COUNT; i++)
        ASSERT_LE(suds_field_table[i - 1].struct_type, suds_field_table[i].struct_type) << i;
    for (int32_t type = 0; type < SUDS_TYPE_COUNT; type++) {
        int32_t first = suds_first_field[type];
        // The first-index table must point at a record of that type, with the record before it
        // belonging to a smaller type.
        ASSERT_EQ(suds_field_table[first].struct_type, type) << type;
        if (first > 0) {
            EXPECT_LT(suds_field_table[first - 1].struct_type, type) << type;
        }
        EXPECT_EQ(suds_struct_names[type].type, type);
    }
    // Type 33 is the last group, so walks of it end at SUDS_FIELD_COUNT.
    EXPECT_EQ(suds_field_table[SUDS_FIELD_COUNT - 1].struct_type, 33);
}

TEST(SudsFieldTable, CodesAgreeWithSubTypesAndFormats)
{
    for (int32_t i = 0; i < SUDS_FIELD_COUNT; i++) {
        const SudsFieldDesc &r = suds_field_table[i];
        int32_t expected_sub = 0;
        switch (r.field_type) {
        case SUDS_FIELD_STATION_ID: expected_sub = 1; break;
        case SUDS_FIELD_SUB_ARRAY: expected_sub = 23; break;
        case SUDS_FIELD_COMPLEX: expected_sub = 24; break;
        case SUDS_FIELD_LONG_STATION_ID: expected_sub = 33; break;
        default: break;
        }
        EXPECT_EQ(r.sub_type, expected_sub) << i << " " << r.description;
        // Only sub-structure records have an empty format. Every value record needs a non-empty
        // one.
        EXPECT_EQ(expected_sub != 0, r.format[0] == '\0') << i << " " << r.description;
        EXPECT_GE(field_width(r), 1) << i;
        EXPECT_GE(r.count, 1) << i;
        bool numeric = r.field_type != SUDS_FIELD_TEXT && r.field_type != SUDS_FIELD_CHAR;
        // Multi-byte numbers must sit at even offsets. Text and characters may sit anywhere.
        if (field_width(r) > 1 && numeric) {
            EXPECT_EQ(r.offset % 2, 0) << i << " " << r.description;
        }
        if (r.field_type == SUDS_FIELD_TEXT) {  // the default and its NUL fit the field
            EXPECT_LE(strlen(r.default_text) + 1, static_cast<size_t>(r.count)) << i;
        }
    }
}

TEST(SudsFieldTable, FieldsLieInsideTheirBodiesSaveTheKnownOnes)
{
    // Records the format places beyond the body (they live in the image
    // only): type 0's "junk" (a 0-byte body), Layers "spare", and the
    // "not right" of Profile and ShotGather.
    const std::set<int32_t> beyond_body = {0, 189, 194, 195};
    std::set<int32_t> found_beyond;
    for (int32_t i = 0; i < SUDS_FIELD_COUNT; i++) {
        const SudsFieldDesc &r = suds_field_table[i];
        int32_t end = r.offset + field_width(r);
        // Even the records beyond a body must fit within the SUDS_MAX_BODY image.
        EXPECT_LE(end, SUDS_MAX_BODY) << i;
        // A record whose end passes the stored body size lives only in the image.
        if (end > suds_struct_size[r.struct_type])
            found_beyond.insert(i);
    }
    EXPECT_EQ(found_beyond, beyond_body);
    EXPECT_STREQ(suds_field_table[189].description, "spare");
    EXPECT_STREQ(suds_field_table[194].description, "not right");
    EXPECT_STREQ(suds_field_table[195].description, "not right");
}

TEST(SudsFieldTable, BodyBytesUncoveredOnlyAtTheFormatsGaps)
{
    struct Gap {
        int32_t type;
        std::set<int32_t> bytes;
    };
    const Gap gaps[] = {
        {SudsType::ChannelSet, {13}},
        {SudsType::TimeCorrection, {30, 31}},
        {SudsType::Equipment, {56, 57, 58, 59}},
        // Left by the out-of-body records: Layers "spare" sits at 24, not 22,
        // and the 4-byte Profile and ShotGather bodies have no record inside.
        {SudsType::Layers, {22, 23}},
        {SudsType::Profile, {0, 1, 2, 3}},
        {SudsType::ShotGather, {0, 1, 2, 3}},
    };
    for (int32_t type = 0; type < SUDS_TYPE_COUNT; type++) {
        // The map spans the whole image because leaves may lie past the body. Only bytes below the
        // body size are examined afterwards.
        std::vector<bool> covered(SUDS_MAX_BODY, false);
        std::vector<LeafField> leaves;
        collect_leaves(type, 0, &leaves);
        for (const LeafField &leaf : leaves) {
            int32_t width = field_width(suds_field_table[leaf.record]);
            for (int32_t b = leaf.offset; b < leaf.offset + width; b++)
                covered[b] = true;
        }
        std::set<int32_t> uncovered;
        for (int32_t b = 0; b < suds_struct_size[type]; b++)
            if (!covered[b])
                uncovered.insert(b);
        std::set<int32_t> expected;
        for (const Gap &gap : gaps)
            if (gap.type == type)
                expected = gap.bytes;
        EXPECT_EQ(uncovered, expected) << "type " << type;
    }
}

TEST(SudsFieldTable, WalksStopAtTheNextTypeOrTheEnd)
{
    struct Walk {
        int32_t type;
        std::vector<int32_t> records;
    };
    // Type 33 ends at the table's end, while type 20 stops where type 21 begins. Type 21 holds one
    // record.
    const Walk walks[] = {
        {33, {284, 285, 286}},
        {20, {190, 191, 192, 193}},
        {21, {194}},
        {0, {0}},
        {15, {160}},
    };
    for (const Walk &walk : walks)
        EXPECT_EQ(records_of(walk.type), walk.records) << "type " << walk.type;
    EXPECT_STREQ(suds_field_table[194].description, "not right");
}

TEST(SudsFieldTable, DescripTraceIdentifiersSitAtComposedOffsets)
{
    std::vector<LeafField> leaves;
    collect_leaves(SudsType::DescripTrace, 0, &leaves);
    std::vector<int32_t> offsets;
    for (const LeafField &leaf : leaves)
        offsets.push_back(leaf.offset);
    // The offsets are listed in leaf order, each composed from the enclosing record's offset plus
    // the nested field's own offset.
    const std::vector<int32_t> expected = {0, 4, 9, 10, 12, 20, 22, 23, 24, 26, 28,
                                           32, 36, 40, 44, 48, 52, 60, 64, 72, 88};
    EXPECT_EQ(offsets, expected);
}

TEST(SudsFieldTable, NamesAndSizesAsTheFormatStoresThem)
{
    struct NameSize {
        int32_t type;
        const char *name;
        int32_t size;
    };
    const NameSize cases[] = {
        {0, "No Struct", 0},        {2, "Structure Tag", 12},     {7, "DescripTrace", 96},
        {9, "Calibration", 540},    {23, "Calib/Points", 16},     {24, "Complex Number", 8},
        {31, "Instrument", 114},    {32, "ChannelSet", 46},       {33, "LongStationIdentifier", 32},
    };
    for (const NameSize &c : cases) {
        EXPECT_STREQ(suds_struct_names[c.type].name, c.name);
        EXPECT_EQ(suds_struct_size[c.type], c.size) << c.name;
    }
    // The largest stored body size must equal SUDS_MAX_BODY, which is the 540 of Calibration.
    int32_t largest = 0;
    for (int32_t size : suds_struct_size)
        largest = size > largest ? size : largest;
    EXPECT_EQ(largest, SUDS_MAX_BODY);
}

TEST(SudsFieldTable, QuirksKeptAsWritten)
{
    // serial number overlaps next station/comp; county is right-aligned.
    EXPECT_EQ(suds_field_table[15].offset, 32);
    // Record 14 spans 12 bytes from 24 to 36, so record 15 at 32 overlaps its last 4 bytes.
    EXPECT_EQ(suds_field_table[14].offset + 12, 36);
    // Records 125 and 126 differ only in alignment: the first is right-aligned, the second
    // left-aligned.
    EXPECT_STREQ(suds_field_table[125].format, "%16.16s");
    EXPECT_STREQ(suds_field_table[126].format, "%-16.16s");
    EXPECT_STREQ(suds_field_table[6].default_text, "MACHINE");
    EXPECT_EQ(suds_field_table[280].offset, 14);  // ChannelSet active time
}

}  // namespace
