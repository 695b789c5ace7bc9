// Blockette 1000 along the blockette chain of hand-made records: found after
// other blockettes, in either header byte order, never past the bytes at
// hand, and the walk ends on chains that point back or out of the record.
// Steim-1 frames end with the record length that the blockette announces.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "seed_record.h"

namespace {

void store16(uint8_t *p, uint16_t value, bool little_endian)
{
    p[little_endian ? 1 : 0] = static_cast<uint8_t>(value >> 8);
    p[little_endian ? 0 : 1] = static_cast<uint8_t>(value);
}

// A record whose chain holds the given blockettes: (offset, type, next).
struct Blockette {
    uint16_t offset, type, next;
};

std::vector<uint8_t> chained_record(uint16_t first, const std::vector<Blockette> &chain,
                                    bool little_endian = false)
{
    std::vector<uint8_t> record(SEED_RECORD_LENGTH, 0);
    store16(&record[SEED_FIRST_BLOCKETTE], first, little_endian);
    for (const Blockette &b : chain) {
        store16(&record[b.offset], b.type, little_endian);
        store16(&record[b.offset + 2], b.next, little_endian);
        if (b.type == SEED_B1000_TYPE) {
            record[b.offset + SEED_B1000_ENCODING] = 10;
            record[b.offset + SEED_B1000_WORD_ORDER] = little_endian ? 0 : 1;
            record[b.offset + SEED_B1000_RECORD_LENGTH] = 9;
        }
    }
    return record;
}

}  // namespace

TEST(DataFormat, Blockette1000AlongTheChain)
{
    struct Case {
        const char *what;
        uint16_t first;
        std::vector<Blockette> chain;
        int available;
        bool little_endian, found;
    };
    const Case cases[] = {
        {"first", 48, {{48, 1000, 0}}, 512, false, true},
        {"after Blockette 1001", 48, {{48, 1001, 56}, {56, 1000, 0}}, 512, false, true},
        {"after Blockette 100", 48, {{48, 100, 60}, {60, 1000, 0}}, 512, false, true},
        {"little-endian header", 48, {{48, 1000, 0}}, 512, true, true},
        {"none", 0, {}, 4096, false, false},
        {"other blockettes only", 48, {{48, 1001, 0}}, 4096, false, false},
        {"first offset inside the fixed header", 40, {{40, 1000, 0}}, 4096, false, false},
        {"chain pointing back", 48, {{48, 1001, 48}, {56, 1000, 0}}, 4096, false, false},
        {"chain pointing back to an earlier one", 64, {{64, 1001, 72}, {72, 100, 64}}, 4096, false, false},
        {"blockette past the bytes at hand", 48, {{48, 1000, 0}}, 55, false, false},
        {"blockette just within them", 48, {{48, 1000, 0}}, 56, false, true},
        {"chain leaving the record", 48, {{48, 1001, 4095}}, 4096, false, false},
        {"fewer bytes than a header", 48, {{48, 1000, 0}}, 47, false, false},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> record = chained_record(c.first, c.chain, c.little_endian);
        SeedDataFormat format = seed_find_data_format(record.data(), c.available);
        EXPECT_EQ(format.found, c.found) << c.what;
        if (!c.found)
            continue;
        EXPECT_EQ(format.little_endian_header, c.little_endian) << c.what;
        EXPECT_EQ(format.encoding, 10) << c.what;
        EXPECT_EQ(format.word_order, c.little_endian ? 0 : 1) << c.what;
        EXPECT_EQ(format.record_length_exponent, 9) << c.what;
    }
}

TEST(DataFormat, RandomChainsStayInTheBytesAtHand)
{
    // Random bytes after the header, read from a buffer of exactly the
    // bytes at hand: the sanitizers catch any read past them, and the walk
    // must end.
    std::mt19937 random(1000);
    for (int round = 0; round < 2000; ++round) {
        int available = 48 + static_cast<int>(random() % 600);
        std::vector<uint8_t> record(static_cast<size_t>(available));
        for (uint8_t &byte : record)
            byte = static_cast<uint8_t>(random());
        record[SEED_FIRST_BLOCKETTE] = static_cast<uint8_t>(random() % 3);
        seed_find_data_format(record.data(), available);
    }
}

TEST(DataFormat, StartTimesThatNameAMoment)
{
    struct Case {
        SeedBtime time;
        bool valid;
    };
    const Case cases[] = {
        {{2003, 166, 14, 30, 12, 5000}, true},
        {{2016, 366, 23, 59, 60, 9999}, true},   // a leap second in a leap year
        {{2100, 365, 0, 0, 0, 0}, true},
        {{2100, 366, 0, 0, 0, 0}, false},        // 2100 is no leap year
        {{2003, 0, 0, 0, 0, 0}, false},
        {{2003, 166, 24, 0, 0, 0}, false},
        {{2003, 166, 0, 60, 0, 0}, false},
        {{2003, 166, 0, 0, 61, 0}, false},
        {{2003, 166, 0, 0, 0, 10000}, false},
        {{0, 166, 0, 0, 0, 0}, false},
        {{40000, 166, 0, 0, 0, 0}, false},       // past the calendar's 16-bit years
    };
    for (const Case &c : cases)
        EXPECT_EQ(btime_is_valid(c.time), c.valid)
            << c.time.year << " " << c.time.day_of_year << " " << int(c.time.hour) << ":"
            << int(c.time.minute) << ":" << int(c.time.second) << "." << c.time.ticks;
}
