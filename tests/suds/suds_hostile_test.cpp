// Damaged and hostile tags: lengths that would overrun the 540-byte body or
// send a reader backwards, and data lengths that run past a 32-bit offset.
// Each is refused with a message; no walk revisits or loops.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "suds_file.h"
#include "suds_test_files.h"

namespace {

struct HostileCase {
    const char *name;
    int16_t second_status;  // result of reading the structure after the good one
    const char *message;    // followed by the stored path
};

const HostileCase hostile_cases[] = {
    {"length541.sud", 0, "ERROR: Bad structure length in: "},
    {"length_negative.sud", 0, "ERROR: Bad structure length in: "},
    {"data_negative.sud", 0, "ERROR: Bad data length in: "},
    {"backwards.sud", 0, "ERROR: Bad data length in: "},
    {"data_huge.sud", 1, ""},
};

// Each fixture holds one good structure followed by a damaged one, so the first read must return
// 1. The second read is then checked against the expected status and message.
TEST(SudsHostile, BadLengthsAreRefusedAndWalksOnlyMoveForward)
{
    for (const HostileCase &c : hostile_cases) {
        SCOPED_TRACE(c.name);
        std::string path = fixture(c.name);
        int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ);
        ASSERT_GT(fd, 0);
        SudsStructBuffer buf;
        ASSERT_EQ(suds_read_struct(fd, &buf), 1);
        // Clearing the message first means the comparison below can only pass on text written by
        // this read.
        suds_message[0] = '\0';
        EXPECT_EQ(suds_read_struct(fd, &buf), c.second_status);
        if (c.second_status == 0) {
            // The expected text is the message prefix followed by the fixture path as it was
            // passed to suds_open.
            EXPECT_EQ(std::string(suds_message), c.message + path);
        }

        // A reader that goes on after failures never sees an earlier
        // structure again, and its walk ends.
        int32_t last_position = suds_struct_position(fd);
        // The loop keeps reading after the failure. Each read may fail again or move on, but it
        // must never step back.
        int16_t status = 0;
        int calls = 0;
        // The 64-call cap keeps a walk that never reports -1 from running this test forever.
        for (; calls < 64; calls++) {
            status = suds_read_struct(fd, &buf);
            int32_t position = suds_struct_position(fd);
            EXPECT_GE(position, last_position);
            // Position 20 is where the refused second structure stood, so no later read may land
            // before it.
            EXPECT_GE(position, 20);
            // A status of -1 is taken as the end of the walk. The position it leaves has already
            // been checked above.
            if (status == -1)
                break;
            last_position = position;
        }
        suds_close(fd);
    }
}

TEST(SudsHostile, ARefusedTagWithUsableLengthsIsSteppedOverWhole)
{
    // These tags are refused for their content, not their lengths, so the reader can still tell
    // how far the tag reaches.
    struct RefusedCase {
        const char *name;
        const char *message;  // followed by the stored path
        const char *message_end;
    };
    const RefusedCase cases[] = {
        {"machine5_inside.sud", "ERROR: Unrecognized machine type in: ", ""},
        {"badsync_inside.sud", "ERROR: File out of sync: ", "\n       May not be a SUDS file."},
    };
    for (const RefusedCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = fixture(c.name);
        int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ);
        ASSERT_GT(fd, 0);
        SudsStructBuffer buf;
        ASSERT_EQ(suds_read_struct(fd, &buf), 1);
        EXPECT_EQ(suds_read_struct(fd, &buf), 0);
        EXPECT_EQ(std::string(suds_message), c.message + path + c.message_end);
        // A refused read leaves the current position on the refused tag at 20.
        EXPECT_EQ(suds_struct_position(fd), 20);
        // The next read skips the refused tag's body, not just its 12 bytes.
        ASSERT_EQ(suds_read_struct(fd, &buf), 1);
        // Position 40 lies past 20 + 12 = 32, so the step also covered the refused tag's body.
        EXPECT_EQ(suds_struct_position(fd), 40);
        EXPECT_EQ(buf.type, SudsType::Comment);
        EXPECT_EQ(buf.data_length, 5);
        suds_close(fd);
    }
}

TEST(SudsHostile, DataLengthPastTwoGigabytesIsRefusedNotWrapped)
{
    std::string path = fixture("data_huge.sud");
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ);
    SudsStructBuffer buf;
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    ASSERT_EQ(suds_read_struct(fd, &buf), 1);
    // This is the largest data length that still fits in an int32. The bytes the file really holds
    // are far fewer.
    EXPECT_EQ(buf.data_length, 0x7FFFFFF0);
    char data[3];
    EXPECT_EQ(suds_read_data(fd, data, 3), 1);  // the bytes that are there
    // The next structure would start past the tag at 20 plus at least 12 bytes plus 0x7FFFFFF0,
    // which exceeds 0x7FFFFFFF. The refusal must repeat on the second try rather than wrap to a
    // small or negative offset.
    for (int repeat = 0; repeat < 2; repeat++) {
        EXPECT_EQ(suds_read_struct(fd, &buf), 0);
        EXPECT_EQ(std::string(suds_message), "ERROR: File position out of range in: " + path);
    }
    suds_close(fd);
}

TEST(SudsHostile, UpdateRefusesABadStoredLengthAndWritesNothing)
{
    struct UpdateCase {
        const char *name;
        int16_t image_type;
        const char *message;
    };
    const UpdateCase cases[] = {
        {"length541.sud", SudsType::Calibration, "ERROR: Bad structure length in: "},
        {"length_negative.sud", SudsType::Comment, "ERROR: Bad structure length in: "},
        {"data_negative.sud", SudsType::Comment, "ERROR: Bad data length in: "},
    };
    for (const UpdateCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The update works on a scratch copy so the fixture stays intact. The copy's bytes are
        // saved before opening for comparison afterwards.
        std::string path = scratch(c.name);
        std::filesystem::copy_file(fixture(c.name), path);
        std::vector<uint8_t> before = file_bytes(path);
        int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ_WRITE);
        SudsStructBuffer buf;
        ASSERT_EQ(suds_read_struct(fd, &buf), 1);
        ASSERT_EQ(suds_read_struct(fd, &buf), 0);  // refused; now current at 20
        ASSERT_EQ(suds_struct_position(fd), 20);
        buf.type = c.image_type;
        memset(buf.body, 0x33, sizeof buf.body);
        // The image is filled with 0x33 so that any write, even a partial one, would show in the
        // byte comparison.
        EXPECT_EQ(suds_update(fd, &buf), 0);
        EXPECT_EQ(std::string(suds_message), c.message + path);
        ASSERT_EQ(suds_close(fd), 1);
        // Comparing after suds_close also proves that closing flushed nothing from the refused
        // update.
        EXPECT_EQ(file_bytes(path), before);
    }
}

TEST(SudsHostile, SeekToANegativeOffsetFails)
{
    std::string path = fixture("three.sud");
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ);
    // A negative target offset makes lseek fail with EINVAL. That error's text, "Invalid
    // argument", appears in the message.
    EXPECT_EQ(suds_seek(fd, -12), 0);
    EXPECT_EQ(std::string(suds_message),
              "ERROR: Seek error: " + path + "\n       Invalid argument\n");
    suds_close(fd);
}

}  // namespace
