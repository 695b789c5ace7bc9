// The temporary directory choice, and temporary files that refuse links
// and anything but a regular file.
#include "tempfile.h"
#include "test_dir.h"

#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

TEST(PlatformTempFile, DirectoryChoice)
{
    struct Case {
        const char *setting;
        const char *tmp;
        const char *tmpdir;
        const char *expected;
    };
    // A non-empty setting wins, then a non-empty TMP, then TMPDIR. Empty values are skipped. With
    // nothing set the call still returns 0, with an empty directory.
    const Case cases[] = {
        {"/ini/dir", "/tmp/a", "/tmp/b", "/ini/dir"},
        {"", "/tmp/a", "/tmp/b", "/tmp/a"},
        {nullptr, nullptr, "/tmp/b", "/tmp/b"},
        {"", "", "/tmp/b", "/tmp/b"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        // The environment is set or cleared for each row, so one row's variables never carry into
        // the next.
        c.tmp ? setenv("TMP", c.tmp, 1) : unsetenv("TMP");
        c.tmpdir ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
        char dir[64] = "junk";
        EXPECT_EQ(platform_temp_dir(dir, sizeof dir, c.setting), 0);
        EXPECT_STREQ(dir, c.expected);
    }
    char tiny[4];
    // "/long" needs six bytes, more than tiny's four, so the call returns -1 and leaves tiny
    // empty.
    EXPECT_EQ(platform_temp_dir(tiny, sizeof tiny, "/long"), -1);
    EXPECT_STREQ(tiny, "");
    unsetenv("TMP");
    unsetenv("TMPDIR");

    char path[64];
    // A slash is added only when the directory lacks one. An empty directory gives the bare name.
    EXPECT_EQ(platform_join_path(path, sizeof path, "/tmp", "TEMP$.VXG"), 0);
    EXPECT_STREQ(path, "/tmp/TEMP$.VXG");
    EXPECT_EQ(platform_join_path(path, sizeof path, "/tmp/", "TEMP$.VXG"), 0);
    EXPECT_STREQ(path, "/tmp/TEMP$.VXG");
    EXPECT_EQ(platform_join_path(path, sizeof path, "", "TEMP$.VXG"), 0);
    EXPECT_STREQ(path, "TEMP$.VXG");
    // "/tmp/TEMP$.VXG" is fourteen characters and cannot fit in ten bytes, so the call refuses and
    // clears path.
    EXPECT_EQ(platform_join_path(path, 10, "/tmp", "TEMP$.VXG"), -1);
    EXPECT_STREQ(path, "");
}

TEST(PlatformTempFile, CreatedOnlyAsNewRegularFile)
{
    ScratchDir scratch;
    std::string path = scratch.file("TEMP$.VXG");
    FILE *fresh = platform_create_temp_file(path.c_str());
    ASSERT_NE(fresh, nullptr);
    fputs("old plot", fresh);
    fclose(fresh);
    // Creation is exclusive: an existing file is refused with EEXIST and its contents are kept.
    EXPECT_EQ(platform_create_temp_file(path.c_str()), nullptr);   // another plot's file
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(path), "old plot");

    std::string victim = scratch.write("victim", "precious");
    std::string link = scratch.file("link.vxg");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    // A link to an existing file also counts as taken, so nothing is written to the file it points
    // to.
    EXPECT_EQ(platform_create_temp_file(link.c_str()), nullptr);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(victim), "precious");

    std::string dangling = scratch.file("dangling.vxg");
    ASSERT_EQ(symlink(scratch.file("created-through-link").c_str(), dangling.c_str()), 0);
    // A link that points nowhere is refused too, and no file appears at its target.
    EXPECT_EQ(platform_create_temp_file(dangling.c_str()), nullptr);
    EXPECT_NE(access(scratch.file("created-through-link").c_str(), F_OK), 0);

    std::string fifo = scratch.file("fifo.vxg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO, a directory and a name under a missing directory all fail.
    EXPECT_EQ(platform_create_temp_file(fifo.c_str()), nullptr);   // and does not hang
    EXPECT_EQ(platform_create_temp_file(scratch.path.c_str()), nullptr);
    EXPECT_EQ(platform_create_temp_file(scratch.file("no/dir/x").c_str()), nullptr);
}
