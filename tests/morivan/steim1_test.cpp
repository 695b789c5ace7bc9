// Mini-SEED header rules and Steim-1 decoding on hand-made records: the
// worked rates and BTIME, frames with all three difference widths, the two
// decoding warnings, frame limits, and hostile offsets and counts (run under
// the sanitizers in CI, so any read past the record fails the test).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "seed_record.h"

namespace {

void store_be16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value >> 8);
    p[1] = static_cast<uint8_t>(value);
}

void store_be32(uint8_t *p, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// A record whose first frame (at data_offset) holds X0, Xn and the given
// data words from word 3 on, each with its code in the control word.
struct HandRecord {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(SEED_RECORD_LENGTH, 0);

    HandRecord(uint16_t samples, uint16_t data_offset = 64)
    {
        memcpy(bytes.data(), "000001DX", 8);
        store_be16(&bytes[SEED_SAMPLE_COUNT], samples);
        store_be16(&bytes[SEED_DATA_OFFSET], data_offset);
    }
    uint8_t *frame(int index)
    {
        return &bytes[from_be16(&bytes[SEED_DATA_OFFSET]) + STEIM1_FRAME_LENGTH * index];
    }
    void set_word(int frame_index, int word, int code, uint32_t value)
    {
        uint8_t *f = frame(frame_index);
        uint32_t control = from_be32(f) | (static_cast<uint32_t>(code) << (30 - 2 * word));
        store_be32(f, control);
        store_be32(f + 4 * word, value);
    }
};

// Decodes and returns the samples; *output receives what was printed.
std::vector<int32_t> decode(const HandRecord &record, std::string *output)
{
    std::vector<int32_t> samples(STEIM1_MAX_SAMPLES, -99);
    testing::internal::CaptureStdout();
    int16_t count = steim1_decode(record.bytes.data(), SEED_RECORD_LENGTH, samples.data());
    fflush(stdout);
    *output = testing::internal::GetCapturedStdout();
    EXPECT_GE(count, 0);
    samples.resize(count < 0 ? 0 : count);
    return samples;
}

}  // namespace

TEST(SeedRecord, SampleRateRule)
{
    struct Case {
        int16_t factor, multiplier;
        float rate;
    };
    const Case cases[] = {
        {20, 1, 20.0f},  {-10, 1, 0.1f},  {1, -10, 0.1f}, {-10, -10, 0.01f},
        {0, 1, 0.0f},    {0, -5, 0.0f},   {100, 2, 200.0f}, {-2, 5, 2.5f},
    };
    for (const Case &c : cases) {
        testing::internal::CaptureStdout();
        float rate = seed_sample_rate(c.factor, c.multiplier);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_FLOAT_EQ(rate, c.rate) << c.factor << "," << c.multiplier;
    }
    testing::internal::CaptureStdout();
    EXPECT_EQ(seed_sample_rate(20, 0), 0.0f);
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nERROR: invalid sample rate");
}

TEST(SeedRecord, BtimeAndHeaderFields)
{
    HandRecord record(7, 48);
    uint8_t *b = &record.bytes[0];
    memcpy(b, "000042DXSTN01LOHHZNW", 20);
    store_be16(b + 20, 2003);
    store_be16(b + 22, 166);
    b[24] = 14, b[25] = 30, b[26] = 12;
    store_be16(b + 28, 5000);
    store_be16(b + SEED_RATE_FACTOR, static_cast<uint16_t>(-10));
    store_be16(b + SEED_RATE_MULTIPLIER, 1);
    b[SEED_BLOCKETTES] = 2;
    store_be32(b + SEED_TIME_CORRECTION, static_cast<uint32_t>(-1234));

    SeedFixedHeader header = seed_read_header(b);
    EXPECT_EQ(seed_sequence_number(header), 42);
    EXPECT_EQ(header.quality, 'D');
    EXPECT_EQ(std::string(header.station, 5), "STN01");
    EXPECT_EQ(std::string(header.location, 2), "LO");
    EXPECT_EQ(std::string(header.channel, 3), "HHZ");
    EXPECT_EQ(std::string(header.network, 2), "NW");
    EXPECT_EQ(header.sample_count, 7);
    EXPECT_EQ(header.rate_factor, -10);
    EXPECT_EQ(header.rate_multiplier, 1);
    EXPECT_EQ(header.blockettes_following, 2);
    EXPECT_EQ(header.time_correction, -1234);
    EXPECT_EQ(header.data_offset, 48);
    // 2003 day 166 is June 15; the time correction is not added.
    EXPECT_DOUBLE_EQ(btime_to_epoch(header.start_time), 1055687412.5);
}

TEST(SeedRecord, BtimeDayOfYearUsesTheGregorianLeapRule)
{
    struct Case {
        uint16_t year, day_of_year;
        double epoch;  // midnight of the expected date
    };
    const Case cases[] = {
        {2000, 60, 951782400.0},    // 2000-02-29: divisible by 400, leap
        {2100, 60, 4107542400.0},   // 2100-03-01: a century, not leap
        {1900, 60, -2203891200.0},  // 1900-03-01
    };
    for (const Case &c : cases) {
        SeedBtime time = {c.year, c.day_of_year, 0, 0, 0, 0};
        EXPECT_DOUBLE_EQ(btime_to_epoch(time), c.epoch) << c.year;
    }
}

TEST(Steim1, ControlWordCodes)
{
    // Codes 0 1 2 3 for words 0 to 3, then 3 for word 15.
    uint32_t control = 0x1B000003u;
    const int expected[15] = {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3};
    for (int index = 0; index < 15; ++index)
        EXPECT_EQ(steim1_code(control, index), expected[index]) << index;
}

TEST(Steim1, AllThreeWidthsFirstDifferenceSkipped)
{
    // d0 = 5 (the step from the previous record) is skipped; then 8-bit
    // -128, 1, 127 (bytes 0x80..0xFF are negative), 16-bit -300 and 1000,
    // then 32-bit -70000.
    HandRecord record(7);
    record.set_word(0, 1, 0, 100);        // X0
    record.set_word(0, 2, 0, 100 - 128 + 1 + 127 - 300 + 1000 - 70000);  // Xn
    record.set_word(0, 3, 1, 0x0580017Fu);
    record.set_word(0, 4, 2, 0xFED403E8u);
    record.set_word(0, 5, 3, static_cast<uint32_t>(-70000));
    std::string output;
    std::vector<int32_t> samples = decode(record, &output);
    const std::vector<int32_t> expected = {100, -28, -27, 100, -200, 800, -69200};
    EXPECT_EQ(samples, expected);
    EXPECT_EQ(output, "");
}

TEST(Steim1, Warnings)
{
    // The header claims 10 samples; the frames hold 4 (X0 and three of the
    // four differences), and Xn disagrees with the last value.
    HandRecord record(10);
    record.set_word(0, 1, 0, 7);
    record.set_word(0, 2, 0, 999);
    record.set_word(0, 3, 1, 0x01010101u);
    std::string output;
    std::vector<int32_t> samples = decode(record, &output);
    EXPECT_EQ(samples, (std::vector<int32_t>{7, 8, 9, 10}));
    EXPECT_EQ(output,
              "WARNING: partial decompression of sample data, n_samp = 6\n"
              "WARNING: unreconciled reverse integrating constant: 999, sum: 10\n");
}

TEST(Steim1, FrameLimitsByDataOffset)
{
    // Every data word of every whole frame holds four differences of 1; X0
    // and Xn words carry code 1 too, so the record can give its full 3780.
    struct Case {
        uint16_t offset;
        int frames;
    };
    const Case cases[] = {{64, 63}, {48, 63}, {4032, 1}, {100, 62}};
    for (const Case &c : cases) {
        HandRecord record(STEIM1_MAX_SAMPLES, c.offset);
        for (int f = 0; f < c.frames; ++f)
            for (int w = 1; w < 16; ++w)
                record.set_word(f, w, 1, 0x01010101u);
        std::string output;
        std::vector<int32_t> samples = decode(record, &output);
        int decoded = c.frames * 60;  // X0 plus all differences but the first
        ASSERT_EQ(static_cast<int>(samples.size()), decoded) << c.offset;
        EXPECT_EQ(samples.back(), 0x01010101 + decoded - 1);
        if (decoded < STEIM1_MAX_SAMPLES) {
            EXPECT_NE(output.find("n_samp = " + std::to_string(STEIM1_MAX_SAMPLES - decoded)),
                      std::string::npos)
                << output;
        }
    }
}

TEST(Steim1, FramesEndWithTheRecordLength)
{
    // Frames fill all 4096 bytes, but only those of the record's own length
    // are its: (length - 64) / 64 frames of 60 samples each.
    for (int length : {256, 512, 2048, 4096}) {
        HandRecord record(STEIM1_MAX_SAMPLES, 64);
        for (int f = 0; f < 63; ++f)
            for (int w = 1; w < 16; ++w)
                record.set_word(f, w, 1, 0x01010101u);
        std::vector<int32_t> samples(STEIM1_MAX_SAMPLES);
        testing::internal::CaptureStdout();
        int16_t count = steim1_decode(record.bytes.data(), length, samples.data());
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(count, (length - 64) / 64 * 60) << length;
    }
    std::vector<int32_t> samples(STEIM1_MAX_SAMPLES);
    HandRecord record(5);
    EXPECT_EQ(steim1_decode(record.bytes.data(), 47, samples.data()), -1);
    EXPECT_EQ(steim1_decode(record.bytes.data(), SEED_RECORD_LENGTH + 1, samples.data()), -1);
}

TEST(Steim1, NoWholeFrameGivesNoSamples)
{
    for (uint16_t offset : {4033, 4090, 4096, 65535}) {
        HandRecord record(5, 0);
        store_be16(&record.bytes[SEED_DATA_OFFSET], offset);
        std::string output;
        EXPECT_TRUE(decode(record, &output).empty()) << offset;
        EXPECT_EQ(output, "WARNING: partial decompression of sample data, n_samp = 5\n");
    }
    HandRecord empty(0);
    std::string output;
    EXPECT_TRUE(decode(empty, &output).empty());
    EXPECT_EQ(output, "");
}

TEST(Steim1, CountPastBufferIsClamped)
{
    HandRecord record(65535, 0);
    std::string output;
    std::vector<int32_t> samples = decode(record, &output);
    EXPECT_EQ(output.rfind("WARNING: number of samples 65535 exceeds 3780, clamped\n", 0), 0u)
        << output;
    EXPECT_LE(samples.size(), static_cast<size_t>(STEIM1_MAX_SAMPLES));
}

TEST(Steim1, HostileRecordsStayInBounds)
{
    // Random frame bytes at every offset with huge counts: wrapping sums,
    // no read past the 4096 bytes, never more samples than the buffer holds.
    std::mt19937 random(4103);
    for (int offset = 0; offset <= SEED_RECORD_LENGTH + 8; offset += 7) {
        HandRecord record(static_cast<uint16_t>(random()), 0);
        for (int i = SEED_FIXED_HEADER_LENGTH; i < SEED_RECORD_LENGTH; ++i)
            record.bytes[i] = static_cast<uint8_t>(random());
        store_be16(&record.bytes[SEED_DATA_OFFSET], static_cast<uint16_t>(offset));
        std::vector<int32_t> samples(STEIM1_MAX_SAMPLES);
        testing::internal::CaptureStdout();
        int16_t count = steim1_decode(record.bytes.data(), SEED_RECORD_LENGTH, samples.data());
        testing::internal::GetCapturedStdout();
        EXPECT_GE(count, 0);
        EXPECT_LE(count, STEIM1_MAX_SAMPLES);
    }
}
