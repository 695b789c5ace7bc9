// The console printer, the sample-format setter and the trailing-blank
// trimmer: the values by letter, the record kept for unknown letters, and
// trimming that never goes before the field.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "console_printf.h"
#include "sample_format.h"
#include "trim_blanks.h"

TEST(SampleFormat, ZeroBeforeAnyKnownLetterThenKeptForUnknownOnes)
{
    // This test runs first in its binary's order of definition; a fresh
    // record is all zeros, and unknown letters do not change that.
    for (char letter : {'f', 'd', ' ', '\0', 'x'})
        set_sample_format(letter);
    EXPECT_EQ(sample_format.bytes_per_sample, 0);
    EXPECT_EQ(sample_format.bits_per_sample, 0);
    EXPECT_EQ(sample_format.zero_offset, 0);
    EXPECT_EQ(sample_format.full_scale, 0);

    set_sample_format('i');
    set_sample_format('f');
    EXPECT_EQ(sample_format.bytes_per_sample, 2);
    EXPECT_EQ(sample_format.bits_per_sample, 16);
    EXPECT_EQ(sample_format.zero_offset, 0);
    EXPECT_EQ(sample_format.full_scale, 32767);
}

TEST(SampleFormat, ValuesByLetter)
{
    struct Row {
        char letter;
        int32_t bytes;
        int bits;
        int32_t offset;
        int32_t full_scale;
    };
    const Row rows[] = {
        {'2', 4, 24, 0, 8388607}, {'i', 2, 16, 0, 32767},     {'l', 4, 32, 0, 2147483647},
        {'q', 2, 12, 0, 2048},    {'s', 2, 12, 2048, 2048},   {'u', 2, 16, 32767, 32767},
    };
    for (const Row &row : rows) {
        set_sample_format(row.letter);
        EXPECT_EQ(sample_format.bytes_per_sample, row.bytes) << row.letter;
        EXPECT_EQ(sample_format.bits_per_sample, row.bits) << row.letter;
        EXPECT_EQ(sample_format.zero_offset, row.offset) << row.letter;
        EXPECT_EQ(sample_format.full_scale, row.full_scale) << row.letter;
    }
}

TEST(TrimTrailingBlanks, WhiteSpaceOnlyFromTheEndAndNeverBeforeTheField)
{
    struct Case {
        const char *input;
        int length;
        const char *expected;
    };
    const Case cases[] = {
        {"AB  ", 4, "AB"},        {"A B\t\n", 5, "A B"}, {"    ", 4, ""},
        {"CMB\r\v\f", 6, "CMB"},  {"ABCDE", 5, "ABCDE"}, {"AB  ", 3, "AB"},
        {"  X", 3, "  X"},        {"AB", 0, "AB"},
    };
    for (const Case &c : cases) {
        char field[16] = {};
        memcpy(field, c.input, strlen(c.input));
        EXPECT_EQ(trim_trailing_blanks(field, c.length), field);
        EXPECT_STREQ(field, c.expected) << '"' << c.input << '"';
    }
    // The byte before the field is never touched.
    char guarded[4] = {' ', ' ', ' ', ' '};
    trim_trailing_blanks(guarded + 1, 3);
    EXPECT_EQ(guarded[0], ' ');
}

TEST(ConsolePrintf, WritesToStandardOutputAndCountsCharacters)
{
    fflush(stdout);
    char path[] = "/tmp/console_printf_XXXXXX";
    int capture = mkstemp(path);
    ASSERT_GE(capture, 0);
    int saved = dup(STDOUT_FILENO);
    dup2(capture, STDOUT_FILENO);
    printf("banner ");
    int written = console_printf("%s\n", "abc");
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    EXPECT_EQ(written, 4);
    char text[32] = {};
    ASSERT_GT(pread(capture, text, sizeof text - 1, 0), 0);
    EXPECT_STREQ(text, "banner abc\n");
    close(capture);
    unlink(path);
}
