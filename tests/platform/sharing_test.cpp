// Files opened with reading and writing by others denied (also without
// blocking on what is no regular file), and claiming a file by renaming it:
// the claimed names, whose claims are left by a process that ended, and the
// rename that never replaces.
#include "sharing.h"
#include "test_dir.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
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

TEST(PlatformSharing, OpenRegularNeverBlocks)
{
    ScratchDir scratch;
    const std::string file = scratch.write("ev.prt", "data");
    const std::string fifo = scratch.file("fifo.prt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(scratch.file("dir.prt").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", scratch.file("null.prt").c_str()), 0);
    ASSERT_EQ(symlink("ev.prt", scratch.file("link.prt").c_str()), 0);
    alarm(10);   // a FIFO without writer would block an open for good
    for (const char *name : {"fifo.prt", "dir.prt", "null.prt"}) {
        errno = 0;
        EXPECT_EQ(platform_open_regular_exclusive(scratch.file(name).c_str()), nullptr) << name;
        EXPECT_EQ(errno, EINVAL) << name;
    }
    alarm(0);
    errno = 0;
    EXPECT_EQ(platform_open_regular_exclusive(scratch.file("missing").c_str()), nullptr);
    EXPECT_EQ(errno, ENOENT);
    FILE *first = platform_open_regular_exclusive(scratch.file("link.prt").c_str());
    ASSERT_NE(first, nullptr);
    char text[8] = "";
    EXPECT_EQ(fread(text, 1, sizeof text - 1, first), 4u);
    EXPECT_STREQ(text, "data");
    errno = 0;
    EXPECT_EQ(platform_open_regular_exclusive(file.c_str()), nullptr);   // locked by first
    EXPECT_EQ(errno, EWOULDBLOCK);
    fclose(first);
}

TEST(PlatformSharing, ClaimedNamesAndTheirOwners)
{
    char claimed[64];
    ASSERT_EQ(platform_claimed_name("ev/a.prt", claimed, sizeof claimed), 0);
    EXPECT_EQ(std::string(claimed), "ev/a.prt." + std::to_string(getpid()) + ".claimed");
    char small[12];
    EXPECT_EQ(platform_claimed_name("ev/a.prt", small, sizeof small), -1);

    struct Case {
        const char *claimed;
        int result;
        const char *original;
        long owner;
    };
    const Case cases[] = {
        {"a.prt.123.claimed", 0, "a.prt", 123},
        {"x.1.claimed", 0, "x", 1},
        {"a.prt.claimed", -1, "", 0},        // no process id
        {".123.claimed", -1, "", 0},         // no name before it
        {"a.prt.12a.claimed", -1, "", 0},
        {"a.prt.123.claimedx", -1, "", 0},
        {"a.prt.1234567890.claimed", -1, "", 0},   // more digits than an id has
        {"a.prt", -1, "", 0},
    };
    for (const Case &c : cases) {
        char original[32] = "";
        long owner = 0;
        const int result = platform_parse_claimed_name(c.claimed, original, sizeof original, &owner);
        EXPECT_EQ(result, c.result) << c.claimed;
        if (c.result == 0) {
            EXPECT_STREQ(original, c.original) << c.claimed;
            EXPECT_EQ(owner, c.owner) << c.claimed;
        }
    }
    char tiny[4];
    long owner = 0;
    EXPECT_EQ(platform_parse_claimed_name("a.prt.5.claimed", tiny, sizeof tiny, &owner), -1);

    // This process's own claims count as left (a restart under the same id),
    // a running process's do not, an ended one's do.
    EXPECT_TRUE(platform_claim_owner_gone(static_cast<long>(getpid())));
    EXPECT_FALSE(platform_claim_owner_gone(static_cast<long>(getppid())));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_TRUE(platform_claim_owner_gone(static_cast<long>(child)));
}

// Whether a running process started after a given time, as a claim made
// by an ended process under the same id would be older: this process and
// its parent started before now, a child started now after a time well
// before, and no process runs under an ended child's id.
TEST(PlatformSharing, ProcessStartedAfterAClaim)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        pause();
        _exit(0);
    }
    pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const int64_t now = static_cast<int64_t>(time(nullptr));
    struct Case {
        long process;
        int64_t claimed;
        bool later;
    };
    const Case cases[] = {
        {static_cast<long>(getpid()), now, false},
        {static_cast<long>(getppid()), now, false},
        {static_cast<long>(child), now, false},   // within the clocks' seconds
        {static_cast<long>(child), now - 60, true},
        {static_cast<long>(getpid()), 0, true},
        {static_cast<long>(ended), 0, false},
        {0, 0, false},
        {-1, 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform_process_started_after(c.process, c.claimed), c.later)
            << c.process << " " << c.claimed;
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(PlatformSharing, RenameNeverReplaces)
{
    ScratchDir scratch;
    const std::string from = scratch.write("a", "first");
    const std::string to = scratch.write("b", "second");
    errno = 0;
    EXPECT_EQ(platform_rename_noreplace(from.c_str(), to.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(to), "second");
    const std::string free_name = scratch.file("c");
    EXPECT_EQ(platform_rename_noreplace(from.c_str(), free_name.c_str()), 0);
    EXPECT_EQ(read_file(free_name), "first");
    EXPECT_NE(access(from.c_str(), F_OK), 0);
}

TEST(PlatformSharing, CreateNewTakesOnlyAFreeName)
{
    ScratchDir scratch;
    const std::string fresh = scratch.file("03061500.ABC");
    ASSERT_EQ(platform_create_new(fresh.c_str()), 0);
    EXPECT_EQ(read_file(fresh), "");
    // A name held by a file, a directory or a link to nowhere is taken, and
    // nothing is created through the link.
    const std::string file = scratch.write("kept", "kept");
    const std::string directory = scratch.file("dir");
    const std::string link = scratch.file("link");
    const std::string target = scratch.file("target");
    ASSERT_EQ(mkdir(directory.c_str(), 0755), 0);
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    for (const std::string &taken : {fresh, file, directory, link}) {
        errno = 0;
        EXPECT_EQ(platform_create_new(taken.c_str()), -1) << taken;
        EXPECT_EQ(errno, EEXIST) << taken;
    }
    EXPECT_EQ(read_file(file), "kept");
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}
