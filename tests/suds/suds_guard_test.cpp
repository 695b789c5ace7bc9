// The guard of a file a run changes: the lock that refuses a second holder,
// the walk that tells a whole file from one ending in a fragment, and the
// put-back of bytes rewritten in place and of an append, on copies of the
// independent writer's fixtures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "suds_bytes.h"
#include "suds_file.h"
#include "suds_guard.h"
#include "suds_init.h"
#include "suds_test_files.h"

namespace {

class SudsGuardTest : public testing::Test {
protected:
    // Closes any descriptors left open, as SudsFile does, so each test starts with an empty table.
    void TearDown() override
    {
        for (int16_t fd = 1; fd <= SUDS_MAX_FILES; fd++)
            if (suds_check_descriptor(fd))
                suds_close(fd);
    }
};

// three.sud: StationComp at 0, DescripTrace at 120 with 10 data bytes,
// Comment at 238 with 5; 263 bytes.
constexpr int32_t DESCRIP_TRACE_AT = 120;

TEST_F(SudsGuardTest, SecondHolderIsRefused)
{
    const std::string path = scratch("held.sud");
    put_file(path, file_bytes(fixture("three.sud")));
    SudsGuard first;
    ASSERT_EQ(suds_guard_hold(&first, path.c_str()), 1);
    // old_length is the file's length at the time it was held.
    EXPECT_EQ(first.old_length, 263);
    SudsGuard second;
    // A second hold on a held path is refused with a message, and that guard holds nothing.
    EXPECT_EQ(suds_guard_hold(&second, path.c_str()), 0);
    EXPECT_EQ(std::string(suds_message), "ERROR: File in use by another program: " + path);
    suds_guard_release(&second);   // holds nothing: no effect
    suds_guard_release(&first);
    ASSERT_EQ(suds_guard_hold(&second, path.c_str()), 1) << "released with the first";
    suds_guard_release(&second);

    const std::string missing = scratch("missing.sud");
    // Holding a missing file fails with the same message as suds_open.
    EXPECT_EQ(suds_guard_hold(&first, missing.c_str()), 0);
    EXPECT_EQ(std::string(suds_message),
              "ERROR: Unable to open file: " + missing + "\n       No such file or directory\n");
}

TEST_F(SudsGuardTest, OpenReachesOnlyTheHeldFile)
{
    const std::string path = scratch("opened.sud");
    const std::vector<uint8_t> three = file_bytes(fixture("three.sud"));
    put_file(path, three);
    SudsGuard guard;
    ASSERT_EQ(suds_guard_hold(&guard, path.c_str()), 1);
    int16_t fd = suds_guard_open(&guard, SUDS_MODE_APPEND);
    ASSERT_NE(fd, 0) << suds_message;
    // Append mode starts at the held file's old end, 263.
    EXPECT_EQ(suds_tell(fd), 263);
    EXPECT_EQ(suds_close(fd), 1);

    // Another file renamed over the name: neither opened nor changed.
    const std::string other = scratch("other.sud");
    const std::vector<uint8_t> replacement(three.begin(), three.begin() + DESCRIP_TRACE_AT);
    put_file(other, replacement);
    // The rename puts a different file behind the held name. guard_open refuses it in both modes,
    // leaves no descriptor open, and does not touch its bytes.
    ASSERT_EQ(rename(other.c_str(), path.c_str()), 0);
    for (int32_t mode : {SUDS_MODE_READ_WRITE, SUDS_MODE_APPEND}) {
        EXPECT_EQ(suds_guard_open(&guard, mode), 0);
        EXPECT_EQ(std::string(suds_message), "ERROR: File in use by another program: " + path);
    }
    for (int16_t open_fd = 1; open_fd <= SUDS_MAX_FILES; open_fd++)
        EXPECT_EQ(suds_check_descriptor(open_fd), 0) << "left open: " << open_fd;
    EXPECT_EQ(file_bytes(path), replacement);
    suds_guard_release(&guard);

    const std::string missing = scratch("gone.sud");
    put_file(missing, three);
    ASSERT_EQ(suds_guard_hold(&guard, missing.c_str()), 1);
    ASSERT_EQ(remove(missing.c_str()), 0);
    // A held file that has since been removed cannot be opened.
    EXPECT_EQ(suds_guard_open(&guard, SUDS_MODE_APPEND), 0);
    EXPECT_EQ(std::string(suds_message),
              "ERROR: Unable to open file: " + missing + "\n       No such file or directory\n");
    suds_guard_release(&guard);
}

TEST_F(SudsGuardTest, WholeFilesAndFragments)
{
    const std::vector<uint8_t> three = file_bytes(fixture("three.sud"));
    // cut keeps the first length bytes of three.sud; with appends tail after all of it.
    auto cut = [&](size_t length) { return std::vector<uint8_t>(three.begin(), three.begin() + length); };
    auto with = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> bytes = three;
        bytes.insert(bytes.end(), tail.begin(), tail.end());
        return bytes;
    };
    const std::string fragment = "ERROR: File ends in a structure cut short: ";
    struct Case {
        const char *what;
        std::vector<uint8_t> bytes;
        int16_t status;
        std::string message;   // after the path for a fragment; "" for whole files
    };
    // Only files that end exactly after a structure, or after its data block, count as whole, and
    // the empty file counts too. 238 ends right after the DescripTrace's data.
    const std::vector<Case> cases = {
        {"empty file", {}, 1, ""},
        {"three whole structures", three, 1, ""},
        {"tag cut short", with({'S', '6', 5, 0}), 0, fragment},
        {"body cut short", with(cut(30)), 0, fragment},
        {"data block cut short", cut(three.size() - 2), 0, fragment},
        {"last data block ends the file", cut(238), 1, ""},
        {"not a SUDS file", {'0', '0', '0', '0', '0', '1', 'D', ' ', 'A', 'B', 'C', ' '}, 0,
         "ERROR: File out of sync: "},
    };
    for (const Case &c : cases) {
        const std::string path = scratch("whole.sud");
        put_file(path, c.bytes);
        SudsGuard guard;
        ASSERT_EQ(suds_guard_hold(&guard, path.c_str()), 1) << c.what;
        int16_t fd = suds_open(path.c_str(), SUDS_MODE_APPEND);
        ASSERT_GT(fd, 0) << c.what;
        // A whole file gives 1 and leaves the position at its end. A fragment or foreign file
        // gives 0 with a message that starts with the expected text followed by the path.
        EXPECT_EQ(suds_guard_check_whole(&guard, fd), c.status) << c.what;
        if (c.status == 1)
            EXPECT_EQ(suds_tell(fd), static_cast<int32_t>(c.bytes.size())) << c.what;
        else
            EXPECT_EQ(std::string(suds_message).rfind(c.message + path, 0), 0u)
                << c.what << ": " << suds_message;
        suds_close(fd);
        suds_guard_release(&guard);
        // The check only reads: the file's bytes are unchanged after the descriptor is closed and
        // the guard released.
        EXPECT_EQ(file_bytes(path), c.bytes) << c.what << ": the walk changed the file";
    }
}

TEST_F(SudsGuardTest, RestorePutsBackRewritesAndAppends)
{
    const std::string path = scratch("restore.sud");
    const std::vector<uint8_t> original = file_bytes(fixture("three.sud"));
    put_file(path, original);
    SudsGuard guard;
    ASSERT_EQ(suds_guard_hold(&guard, path.c_str()), 1);

    // The DescripTrace rewritten in place twice, each time kept first: the
    // put-back must end with the bytes the file had when held.
    int16_t fd = suds_open(path.c_str(), SUDS_MODE_READ_WRITE);
    ASSERT_GT(fd, 0);
    ASSERT_EQ(suds_seek(fd, DESCRIP_TRACE_AT), 1);
    SudsStructBuffer trace;
    ASSERT_EQ(suds_read_struct(fd, &trace), 1);
    for (uint8_t fill : {0x11, 0x22}) {
        // Each round puts a different fill into 8 bytes at body offset 20.
        memset(trace.body + 20, fill, 8);
        // The bytes are kept before each update. The first keep saves the bytes from hold time and
        // the second saves the 0x11 version, so the put-back must end with the first.
        ASSERT_EQ(suds_guard_keep(&guard, DESCRIP_TRACE_AT, SUDS_TAG_SIZE + 96), 1);
        ASSERT_EQ(suds_update(fd, &trace), 1);
    }
    ASSERT_EQ(suds_close(fd), 1);
    // An append after the old end, whose bytes are not kept but cut off.
    fd = suds_open(path.c_str(), SUDS_MODE_APPEND);
    SudsStructBuffer comment;
    comment.type = SudsType::Comment;
    suds_init_struct(&comment);
    ASSERT_EQ(suds_write_struct(fd, &comment), 1);
    ASSERT_EQ(suds_close(fd), 1);
    // The 20 bytes after the old end of 263 are the appended Comment. The put-back removes them by
    // cutting the file back to old_length.
    EXPECT_EQ(suds_guard_keep(&guard, static_cast<int32_t>(original.size()), 20), 1);
    ASSERT_NE(file_bytes(path), original);

    // suds_guard_restore returns 1 and leaves the file exactly as it was when held.
    EXPECT_EQ(suds_guard_restore(&guard), 1);
    EXPECT_EQ(file_bytes(path), original);
    suds_guard_release(&guard);
    // After release the guard has no kept bytes left and its held field is -1.
    EXPECT_EQ(guard.kept, nullptr);
    EXPECT_EQ(guard.held, -1);
}

}  // namespace
