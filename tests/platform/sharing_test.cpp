// Files opened with reading and writing by others denied, and claiming a
// file by renaming it.
#include "sharing.h"
#include "test_dir.h"

#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

TEST(PlatformSharing, LockedFileCountsAsFailedOpen)
{
    ScratchDir scratch;
    std::string path = scratch.write("ev.prt", "event text\n");
    FILE *first = platform_open_exclusive(path.c_str(), "r");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform_open_exclusive(path.c_str(), "r"), nullptr);
    EXPECT_EQ(platform_open_exclusive(path.c_str(), "wb"), nullptr);
    EXPECT_EQ(read_file(path), "event text\n") << "a refused \"w\" open must not empty the file";
    char line[32];
    ASSERT_NE(fgets(line, sizeof line, first), nullptr);
    EXPECT_STREQ(line, "event text\n");
    fclose(first);

    FILE *writer = platform_open_exclusive(path.c_str(), "w");
    ASSERT_NE(writer, nullptr);
    fputs("new", writer);
    fclose(writer);
    EXPECT_EQ(read_file(path), "new");
    FILE *appender = platform_open_exclusive(path.c_str(), "a+");
    ASSERT_NE(appender, nullptr);
    fputs("er", appender);
    fclose(appender);
    EXPECT_EQ(read_file(path), "newer");
    EXPECT_EQ(platform_open_exclusive(scratch.file("missing").c_str(), "r"), nullptr);
    EXPECT_EQ(platform_open_exclusive(path.c_str(), "x"), nullptr);
}

TEST(PlatformSharing, ClaimByRename)
{
    ScratchDir scratch;
    std::string path = scratch.write("ev.prt", "data");
    char claimed[4096];
    ASSERT_EQ(platform_claim_file(path.c_str(), claimed, sizeof claimed), 0);
    EXPECT_EQ(std::string(claimed), path + "." + std::to_string(getpid()) + ".claimed");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(read_file(claimed), "data");
    // Gone: someone else took it.
    EXPECT_EQ(platform_claim_file(path.c_str(), claimed, sizeof claimed), -1);
    EXPECT_STREQ(claimed, "");
    // An earlier claim under the same name is never overwritten.
    scratch.write("ev.prt", "second");
    EXPECT_EQ(platform_claim_file(path.c_str(), claimed, sizeof claimed), -1);
    EXPECT_EQ(read_file(path + "." + std::to_string(getpid()) + ".claimed"), "data");
    char small[8];
    EXPECT_EQ(platform_claim_file(path.c_str(), small, sizeof small), -1);
    EXPECT_EQ(read_file(path), "second");
}
