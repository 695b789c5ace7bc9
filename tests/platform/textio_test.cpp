// Line reading with "\n" and "\r\n" and over-long lines; write errors on
// /dev/full reported by the write, the flush and the close.
#include "test_dir.h"
#include "textio.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

static const std::string long_line(10000, 'x');
// Covers CRLF, a plain LF, an empty line ended by "\r\n", another ended by "\n", a lone "\r"
// inside a line, a 10000-character line, and a last line with no terminator.
static const std::string mixed_text =
    "first\r\nsecond\n\r\n\nbare\rcr\n" + long_line + "\r\nlast";
// Terminators are stripped, and a "\r" that is not followed by "\n" stays part of its line.
static const std::vector<std::string> mixed_lines = {
    "first", "second", "", "", "bare\rcr", long_line, "last"};

static FILE *open_text(const std::string &text)
{
    // tmpfile gives an anonymous file that can be both written and read; rewind moves the read
    // position back to its start so the text can be read.
    FILE *stream = tmpfile();
    if (stream) {
        fwrite(text.data(), 1, text.size(), stream);
        rewind(stream);
    }
    return stream;
}

TEST(PlatformTextIo, GrowingReaderTakesLfCrlfAndLongLines)
{
    FILE *stream = open_text(mixed_text);
    ASSERT_NE(stream, nullptr);
    char *line = nullptr;
    size_t capacity = 0;
    std::vector<std::string> lines;
    long length;
    // The reader grows line and capacity as needed and returns the line's length, or -1 at end of
    // input. The length is used instead of strlen, and line is freed once after the loop.
    while ((length = platform_read_line(stream, &line, &capacity)) >= 0)
        lines.emplace_back(line, static_cast<size_t>(length));
    EXPECT_EQ(length, -1);
    EXPECT_EQ(lines, mixed_lines);
    // Reading again after the end still returns -1; it does not return a stale line.
    EXPECT_EQ(platform_read_line(stream, &line, &capacity), -1);
    free(line);
    fclose(stream);
}

TEST(PlatformTextIo, FixedReaderCutsWithAFlagAndNeverSplits)
{
    FILE *stream = open_text(mixed_text);
    ASSERT_NE(stream, nullptr);
    // A 16-byte buffer holds at most 15 characters plus the terminating NUL.
    char buffer[16];
    bool cut = true;
    std::vector<std::string> lines;
    std::vector<bool> cuts;
    long length;
    // A line too long for the buffer comes back truncated with cut set. The rest of that line is
    // skipped, so the next call returns "last" and never a piece of the long line.
    while ((length = platform_read_line_fixed(stream, buffer, sizeof buffer, &cut)) >= 0) {
        EXPECT_EQ(static_cast<size_t>(length), strlen(buffer));
        lines.emplace_back(buffer);
        cuts.push_back(cut);
    }
    EXPECT_EQ(length, -1);
    std::vector<std::string> expected = mixed_lines;
    // Index 5 is the 10000-character line, which the buffer cuts to 15 characters.
    expected[5] = std::string(15, 'x');
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(cuts, (std::vector<bool>{false, false, false, false, false, true, false}));
    fclose(stream);
}

TEST(PlatformTextIo, FixedReaderLineThatExactlyFills)
{
    // 3 characters fit a 4-byte buffer, also when "\r\n" follows them.
    FILE *stream = open_text("abc\r\nabcd\n");
    ASSERT_NE(stream, nullptr);
    char buffer[4];
    bool cut = true;
    EXPECT_EQ(platform_read_line_fixed(stream, buffer, sizeof buffer, &cut), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_FALSE(cut);
    // "abcd" has four characters, one more than fits, so the call returns "abc" with cut set. The
    // leftover "d" is skipped, and the next call reaches end of input.
    EXPECT_EQ(platform_read_line_fixed(stream, buffer, sizeof buffer, &cut), 3);
    EXPECT_TRUE(cut);
    EXPECT_EQ(platform_read_line_fixed(stream, buffer, sizeof buffer, &cut), -1);
    // A zero-sized buffer counts as an error (-2), not as end of input.
    EXPECT_EQ(platform_read_line_fixed(stream, buffer, 0, &cut), -2);
    fclose(stream);
}

TEST(PlatformTextIo, ReadErrorIsNotEndOfInput)
{
    ScratchDir scratch;
    FILE *stream = fopen(scratch.path.c_str(), "r");   // a directory: read fails
    ASSERT_NE(stream, nullptr);
    char *line = nullptr;
    size_t capacity = 0;
    // -2 reports a failed read; end of input is -1.
    EXPECT_EQ(platform_read_line(stream, &line, &capacity), -2);
    free(line);
    // clearerr resets the stream's error flag, so the fixed reader has to hit the failure itself.
    // The call also shows that a null cut pointer is accepted.
    clearerr(stream);
    char buffer[8];
    EXPECT_EQ(platform_read_line_fixed(stream, buffer, sizeof buffer, nullptr), -2);
    fclose(stream);
}

TEST(PlatformTextIo, WriteErrorsOnDevFull)
{
    // Buffered writes fail late: the flush or the close must report them.
    FILE *stream = fopen("/dev/full", "w");
    ASSERT_NE(stream, nullptr);
    // Writes to /dev/full fail, but "42\n" only sits in the stdio buffer, so printf still reports
    // success.
    EXPECT_EQ(platform_printf(stream, "%d\n", 42), 0);   // still in the buffer
    EXPECT_EQ(platform_flush(stream), -1);
    EXPECT_EQ(platform_close(stream), -1);

    stream = fopen("/dev/full", "w");
    ASSERT_NE(stream, nullptr);
    // With no buffering, each write reaches the device at once, so the write and the printf fail
    // right away.
    ASSERT_EQ(setvbuf(stream, nullptr, _IONBF, 0), 0);
    EXPECT_EQ(platform_write(stream, "abc", 3), -1);
    EXPECT_EQ(platform_printf(stream, "x"), -1);
    EXPECT_EQ(platform_close(stream), -1);

    stream = fopen("/dev/full", "w");
    ASSERT_NE(stream, nullptr);
    // 100000 bytes overflow the buffer, so the failure shows up during the write call itself.
    std::string big(100000, 'y');   // larger than any stdio buffer
    EXPECT_EQ(platform_write(stream, big.data(), big.size()), -1);
    EXPECT_EQ(platform_close(stream), -1);
}

TEST(PlatformTextIo, GoodWritesReportSuccess)
{
    ScratchDir scratch;
    FILE *stream = fopen(scratch.file("ok.txt").c_str(), "w");
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(platform_write(stream, "ab", 2), 0);
    // Writing zero bytes from a null pointer succeeds.
    EXPECT_EQ(platform_write(stream, nullptr, 0), 0);
    EXPECT_EQ(platform_printf(stream, "%s\n", "cd"), 0);
    EXPECT_EQ(platform_flush(stream), 0);
    EXPECT_EQ(platform_close(stream), 0);
    // read_file returns "" when the file cannot be opened, so this one comparison also shows the
    // file was created.
    EXPECT_EQ(read_file(scratch.file("ok.txt")), "abcd\n");
}

TEST(PlatformTextIo, ClosedPipeIsAWriteErrorNotADeath)
{
    // Without this, writing into a pipe whose read end is closed would raise SIGPIPE and end the
    // test process.
    platform_ignore_sigpipe();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    FILE *stream = fdopen(ends[1], "w");
    ASSERT_NE(stream, nullptr);
    // The text stays in the buffer, so only the close, which flushes it into the closed pipe,
    // reports the error.
    EXPECT_EQ(platform_printf(stream, "lost\n"), 0);
    EXPECT_EQ(platform_close(stream), -1);
}
