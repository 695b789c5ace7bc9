// Row compression of ZANTEL: the encoders against worked examples, a
// decoder round trip over many rows, and the choice of method by model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "pcl_compress.h"

using Bytes = std::vector<unsigned char>;

static Bytes packbits(const Bytes &row)
{
    // The encoder writes into a buffer of PCL_ENCODE_BUFFER_BYTES and returns how many bytes it
    // used; the vector is cut to that count, so tests compare exactly the encoded bytes.
    Bytes output(PCL_ENCODE_BUFFER_BYTES);
    output.resize(packbits_encode(output.data(), row.data(), row.size()));
    return output;
}

static Bytes delta(const Bytes &seed, const Bytes &row)
{
    // As packbits, but encoding the row against the seed; a row equal to its seed encodes to
    // nothing.
    Bytes output(PCL_ENCODE_BUFFER_BYTES);
    output.resize(delta_row_encode(output.data(), seed.data(), row.data(), row.size()));
    return output;
}

// Independent decoders, as a printer reads the two methods.
static Bytes unpack_packbits(const Bytes &data)
{
    Bytes row;
    for (size_t at = 0; at < data.size();) {
        // The control byte is read as signed: 0 to 127 copies the next control+1 bytes, -1 to -127
        // repeats the next byte 1-control times (0xD5 is -43, giving 44 copies), and -128 is
        // passed over.
        int control = static_cast<signed char>(data[at++]);
        if (control >= 0) {
            row.insert(row.end(), data.begin() + at, data.begin() + at + control + 1);
            at += control + 1;
        } else if (control != -128) {
            row.insert(row.end(), 1 - control, data[at++]);
        }
    }
    return row;
}

static Bytes apply_delta(Bytes seed, const Bytes &data)
{
    size_t position = 0;
    for (size_t at = 0; at < data.size();) {
        // The top three bits give 1 to 8 replaced bytes, and the low five give an offset from
        // where the last replacement ended.
        unsigned command = data[at++];
        size_t count = (command >> 5) + 1;
        size_t offset = command & 31;
        // An offset of 31 continues in the following bytes, which are added up while each is 255:
        // 0x1F, 255, 9 skips 31+255+9 = 295 bytes.
        if (offset == 31) {
            unsigned more;
            do {
                more = data[at++];
                offset += more;
            } while (more == 255);
        }
        position += offset;
        for (size_t index = 0; index < count; index++)
            seed[position++] = data[at++];
    }
    return seed;
}

TEST(PackBits, WorkedExamples)
{
    struct Case { Bytes row; Bytes encoded; };
    // A pair of equal bytes stays inside a literal in the first row but becomes its own run in the
    // second; 300 zeros split into runs of 128, 128 and 44 (0x81, 0x81, 0xD5).
    const Case cases[] = {
        {{1, 3, 2, 2, 4}, {4, 1, 3, 2, 2, 4}},
        {{1, 2, 2, 3}, {0, 1, 0xFF, 2, 0, 3}},
        {{1, 3, 2, 2, 2, 4}, {1, 1, 3, 0xFE, 2, 0, 4}},
        {Bytes(300, 0), {0x81, 0, 0x81, 0, 0xD5, 0}},
        {{7}, {0, 7}},
        {{7, 7}, {0xFF, 7}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(packbits(c.row), c.encoded);
}

TEST(PackBits, NoEqualNeighboursGivesThreeLiterals)
{
    Bytes row(300);
    for (size_t i = 0; i < row.size(); i++)
        row[i] = static_cast<unsigned char>(i % 2 ? 0x55 : 0xAA);
    Bytes encoded = packbits(row);
    // A literal holds at most 128 bytes, so 300 bytes need controls 127, 127 and 43 at offsets 0,
    // 129 and 258, three bytes over the row length.
    ASSERT_EQ(encoded.size(), 303u);
    EXPECT_EQ(encoded[0], 127);
    EXPECT_EQ(encoded[129], 127);
    EXPECT_EQ(encoded[258], 43);
}

TEST(DeltaRow, WorkedExamples)
{
    Bytes zero(300, 0);
    Bytes at40 = zero, at295 = zero, ten = zero;
    at40[40] = 0x5A;
    at295[295] = 0x5A;
    for (int i = 0; i < 10; i++)
        ten[i] = static_cast<unsigned char>(i + 1);
    EXPECT_EQ(delta(zero, zero), Bytes{});
    // The lone change at 40 needs the extended offset 31+9; ten changed bytes go as one command of
    // 8 (0xE0) and one of 2 (0x20), each at offset 0.
    EXPECT_EQ(delta(zero, at40), (Bytes{0x1F, 9, 0x5A}));
    EXPECT_EQ(delta(zero, at295), (Bytes{0x1F, 255, 9, 0x5A}));
    EXPECT_EQ(delta(zero, ten), (Bytes{0xE0, 1, 2, 3, 4, 5, 6, 7, 8, 0x20, 9, 10}));
}

TEST(Encoders, RoundTripThroughIndependentDecoders)
{
    std::srand(7);
    Bytes seed(300, 0);
    for (int trial = 0; trial < 2000; trial++) {
        Bytes row = seed;
        int changes = std::rand() % 60;
        for (int c = 0; c < changes; c++) {
            size_t at = std::rand() % 300;
            size_t run = 1 + std::rand() % 12;
            // A quarter of the changes write zero, so parts of a row fall back to earlier values
            // and runs of equal bytes form.
            unsigned char value = static_cast<unsigned char>(std::rand() % 4 == 0 ? 0 : std::rand());
            for (size_t i = at; i < at + run && i < 300; i++)
                row[i] = value;
        }
        Bytes packed = packbits(row);
        Bytes delta_data = delta(seed, row);
        ASSERT_LE(packed.size(), 303u);
        ASSERT_LE(delta_data.size(), 338u);
        ASSERT_EQ(unpack_packbits(packed), row);
        ASSERT_EQ(apply_delta(seed, delta_data), row);
        // Each row becomes the next trial's seed, as consecutive printer rows would be.
        seed = row;
    }
}

TEST(MethodChoice, ByModel)
{
    Bytes seed(600, 0), packbits_buffer(600), delta_buffer(600);
    Bytes zero(300, 0), noisy(300);
    for (size_t i = 0; i < noisy.size(); i++)
        noisy[i] = static_cast<unsigned char>(i * 7 + 1);
    auto choose = [&](int model, const Bytes &row) {
        return pcl_choose_row_method(model, row.data(), seed.data(), packbits_buffer.data(),
                                     delta_buffer.data());
    };
    // Model 1 sends the row uncompressed; model 2 picks packbits, here the 6 bytes of 300 zeros,
    // and falls back to uncompressed when packbits would be longer.
    PclRowChoice choice = choose(1, zero);
    EXPECT_STREQ(choice.method_text, "0m");
    EXPECT_EQ(choice.length, 300u);
    choice = choose(2, zero);
    EXPECT_STREQ(choice.method_text, "2m");
    EXPECT_EQ(choice.length, 6u);
    choice = choose(2, noisy);
    EXPECT_STREQ(choice.method_text, "0m");

    // Model 3: the seed follows every row, whichever method carried it.
    choice = choose(3, noisy);
    EXPECT_STREQ(choice.method_text, "0m");
    EXPECT_EQ(Bytes(seed.begin(), seed.begin() + 300), noisy);
    // The same row again differs nowhere from the seed, so delta gives zero bytes; then the zero
    // row packs to 6 bytes and packbits wins over its delta against the noisy seed.
    choice = choose(3, noisy);
    EXPECT_STREQ(choice.method_text, "3m");
    EXPECT_EQ(choice.length, 0u);
    choice = choose(3, zero);
    EXPECT_STREQ(choice.method_text, "2m");
    EXPECT_EQ(choice.length, 6u);
}
