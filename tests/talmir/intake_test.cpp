// The event directory poll when the directory cannot be read: reported at
// the first scan that finds it so, then at most once an hour while it stays
// so, and at once again when it goes after having come back. A printout that
// cannot be claimed or read is tried again at every scan and warned of at
// most hourly; entries that are no regular files are named once and never
// block the scan; while the database cannot be saved the printouts stay and
// the warning comes at most hourly; a printout appended to while given back
// is deleted once saved, not taken again; a backlog's memory is let go once
// it is saved. The monotonic clock runs 2000 times as fast, so the hour
// passes in 1.8 s.
#include "event_intake.h"
#include "event_list.h"
#include "map_settings.h"

#include "dirsearch.h"
#include "wall_clock.h"

#include <gtest/gtest.h>
#if !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's count of the bytes its allocator has handed out and not
// got back (its own interface; the compiler ships no header for it here).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace {

constexpr double CLOCK_FACTOR = 2000.0;
// A scan of 30,000 printouts with its save (under 2 s here, 17 s when each
// was looked for among the others); room for a machine busy with other
// tests, and sanitizers slow it several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kBacklogSecondsMax = 20.0;
#else
constexpr double kBacklogSecondsMax = 10.0;
#endif

// Runs scan_event_directory count times; returns the number of warnings that
// name the directory, each scan's result checked against expected.
int warnings_of_scans(int count, int16_t expected, const std::string &directory)
{
    testing::internal::CaptureStdout();
    for (int i = 0; i < count; i++)
        EXPECT_EQ(scan_event_directory(), expected);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string warning = "WARNING: Unable to read event directory: " + directory + "\n";
    int found = 0;
    for (size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1))
        found++;
    return found;
}

// Bytes of the heap in use now (under the sanitizer, as its allocator
// counts them).
size_t heap_in_use(void)
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

void sleep_real_seconds(double seconds)
{
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

TEST(EventDirectory, UnreadableReportedAtMostHourly)
{
    set_default_map_settings();
    const std::string directory = "/tmp/talmir_no_events_" + std::to_string(getpid());
    rmdir(directory.c_str());
    snprintf(map_settings.event_dir, MAP_PATH_SIZE, "%s", directory.c_str());
    ASSERT_TRUE(platform_scale_monotonic_clock(CLOCK_FACTOR));

    EXPECT_EQ(warnings_of_scans(5, SCAN_NO_DIRECTORY, directory), 1);
    sleep_real_seconds(0.3);   // 10 minutes
    EXPECT_EQ(warnings_of_scans(5, SCAN_NO_DIRECTORY, directory), 0);
    sleep_real_seconds(1.8);   // past the hour since the report
    EXPECT_EQ(warnings_of_scans(5, SCAN_NO_DIRECTORY, directory), 1);

    ASSERT_EQ(mkdir(directory.c_str(), 0700), 0);
    EXPECT_EQ(warnings_of_scans(1, SCAN_NOTHING, directory), 0);
    rmdir(directory.c_str());
    EXPECT_EQ(warnings_of_scans(2, SCAN_NO_DIRECTORY, directory), 1);

    EXPECT_TRUE(platform_scale_monotonic_clock(1.0));
}

// A fresh event directory and database for each case, the clock sped up.
class IntakeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_default_map_settings();
        top = "/tmp/talmir_intake_" + std::to_string(getpid());
        events = top + "/events";
        ASSERT_EQ(system(("rm -rf " + top).c_str()), 0);
        ASSERT_EQ(mkdir(top.c_str(), 0700), 0);
        ASSERT_EQ(mkdir(events.c_str(), 0700), 0);
        snprintf(map_settings.event_dir, MAP_PATH_SIZE, "%s", events.c_str());
        snprintf(map_settings.event_database, MAP_PATH_SIZE, "%s/talmir.evn", top.c_str());
        ASSERT_TRUE(create_event_list());
        ASSERT_TRUE(platform_scale_monotonic_clock(CLOCK_FACTOR));
        alarm(60);   // a scan that blocks ends the test
    }
    void TearDown() override
    {
        alarm(0);
        platform_scale_monotonic_clock(1.0);
        free_event_list();
        EXPECT_EQ(system(("rm -rf " + top).c_str()), 0);
    }
    // A PRT printout with one event at 2003-06-15 hour:30.
    void drop(const std::string &name, int hour)
    {
        char line[80];
        snprintf(line, sizeof line, " 030615 %02d30 12.50 10  0.00  45  0.00   1.00   1.00\n",
                 hour);
        std::ofstream(events + "/" + name) << "  DATE    ORIGIN\n" << line;
    }
    // Drops name and takes its event while every save fails (a directory
    // stands where the save's temporary file goes): the printout is given
    // back under its own name.
    void take_while_saves_fail(const std::string &name, int hour)
    {
        ASSERT_EQ(mkdir((top + "/talmir.evn.tmp").c_str(), 0700), 0);
        drop(name, hour);
        scans(1, SCAN_NEW_EVENTS);
        ASSERT_TRUE(exists(name));
    }
    // Lets saves succeed again, past the wait before the next try.
    void let_saves_succeed()
    {
        ASSERT_EQ(rmdir((top + "/talmir.evn.tmp").c_str()), 0);
        sleep_real_seconds(0.01);   // 20 s: the save is tried again
    }
    // Runs count scans, each expected to give result; returns their output.
    static std::string scans(int count, int16_t result)
    {
        std::vector<int16_t> results;
        testing::internal::CaptureStdout();
        for (int i = 0; i < count; i++)
            results.push_back(scan_event_directory());
        const std::string out = testing::internal::GetCapturedStdout();
        for (int16_t found : results)
            EXPECT_EQ(found, result) << out;
        return out;
    }
    static int count_of(const std::string &text, const std::string &part)
    {
        int found = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
            found++;
        return found;
    }
    static int events_in_list(void)
    {
        int count = 0;
        EventRecord record;
        for (bool more = first_event(&record); more; more = next_event(&record))
            count++;
        return count;
    }
    bool exists(const std::string &name) const
    {
        struct stat status;
        return lstat((events + "/" + name).c_str(), &status) == 0;
    }
    std::string top, events;
};

TEST_F(IntakeTest, FailedClaimTriedAgainWarnedHourly)
{
    // A directory under the claimed name makes the claim fail, as a
    // read-only event directory does, for as long as it is there.
    const std::string blocker = events + "/hypo.prt." + std::to_string(getpid()) + ".claimed";
    drop("hypo.prt", 1);
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    const std::string warning =
        "WARNING: Unable to claim printout, skipped: " + events + "/hypo.prt\n";
    EXPECT_EQ(count_of(scans(5, SCAN_NOTHING), warning), 1);
    sleep_real_seconds(0.3);   // 10 minutes
    EXPECT_EQ(count_of(scans(5, SCAN_NOTHING), warning), 0);
    sleep_real_seconds(1.8);   // past the hour
    EXPECT_EQ(count_of(scans(5, SCAN_NOTHING), warning), 1);

    ASSERT_EQ(rmdir(blocker.c_str()), 0);
    scans(1, SCAN_NEW_EVENTS);
    EXPECT_FALSE(exists("hypo.prt"));
    drop("hypo.prt", 2);   // the next printout under the same name
    scans(1, SCAN_NEW_EVENTS);
    EXPECT_FALSE(exists("hypo.prt"));
    EXPECT_EQ(events_in_list(), 2);
}

TEST_F(IntakeTest, EntriesThatAreNoFilesNamedOnce)
{
    ASSERT_EQ(mkfifo((events + "/fifo.prt").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((events + "/folder.prt").c_str(), 0700), 0);
    ASSERT_EQ(symlink("/dev/null", (events + "/null.prt").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (events + "/dangling.prt").c_str()), 0);
    drop("real.prt", 3);
    std::string out = scans(1, SCAN_NEW_EVENTS);
    out += scans(3, SCAN_NOTHING);
    for (const char *name : {"fifo.prt", "folder.prt", "null.prt", "dangling.prt"}) {
        const std::string warning =
            std::string("WARNING: Not a regular file, skipped: ") + events + "/" + name + "\n";
        EXPECT_EQ(count_of(out, warning), 1) << name << "\n" << out;
        EXPECT_TRUE(exists(name)) << name;
    }
    EXPECT_FALSE(exists("real.prt"));
    EXPECT_EQ(events_in_list(), 1);
}

TEST_F(IntakeTest, UnreadablePrintoutLeftAsItIs)
{
    // Held locked by another: not claimed (its change time stays, no rename
    // back and forth), warned of at most hourly, taken once it can be read.
    drop("held.prt", 4);
    const std::string path = events + "/held.prt";
    FILE *writer = fopen(path.c_str(), "r");
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(flock(fileno(writer), LOCK_EX), 0);
    struct stat before, after;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    sleep_real_seconds(0.01);
    const std::string warning = "WARNING: Unable to read printout, will retry: " + path + "\n";
    EXPECT_EQ(count_of(scans(5, SCAN_NOTHING), warning), 1);
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_ctim.tv_sec, after.st_ctim.tv_sec);
    EXPECT_EQ(before.st_ctim.tv_nsec, after.st_ctim.tv_nsec);
    sleep_real_seconds(1.9);   // past the hour
    EXPECT_EQ(count_of(scans(2, SCAN_NOTHING), warning), 1);
    fclose(writer);
    scans(1, SCAN_NEW_EVENTS);
    EXPECT_FALSE(exists("held.prt"));
}

// Once a backlog taken in one scan is saved and its printouts deleted, the
// memory that noted them is let go: each used to hold two whole paths (8 kB)
// in an array that kept its peak. The events go with the list before the
// heap is measured again. Before the larger backlog below: the ledger is
// one for the whole test program.
TEST_F(IntakeTest, BacklogMemoryLetGoOnceSaved)
{
    constexpr int count = 20000;
    constexpr size_t kMarginBytes = 256 * 1024;
    for (int i = 0; i < count; i++)
        drop("ev" + std::to_string(100000 + i) + ".prt", i % 24);
    const size_t before = heap_in_use();
    scans(1, SCAN_NEW_EVENTS);
    EXPECT_EQ(events_in_list(), count);
    EXPECT_FALSE(exists("ev100000.prt"));
    free_event_list();
    const size_t after = heap_in_use();
    EXPECT_LT(after, before + kMarginBytes) << "in use before " << before << ", after " << after;
}

// A backlog of printouts (the first scan after a long stop) is taken in one
// scan in time linear in its size: each printout taken used to be looked
// for among all those taken before it (17 seconds for 30,000).
TEST_F(IntakeTest, BacklogTakenInLinearTime)
{
    constexpr int count = 30000;
    for (int i = 0; i < count; i++)
        drop("ev" + std::to_string(100000 + i) + ".prt", i % 24);
    const auto began = std::chrono::steady_clock::now();
    scans(1, SCAN_NEW_EVENTS);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    EXPECT_EQ(events_in_list(), count);
    DirSearchResult left = {nullptr, 0};
    EXPECT_EQ(platform_dir_search_any((events + "/*").c_str(), &left), 0);
    platform_dir_search_free(&left);
    EXPECT_LT(seconds, kBacklogSecondsMax) << "the scan took " << seconds << " s";
}

TEST_F(IntakeTest, PrintoutsStayWhileTheDatabaseCannotBeSaved)
{
    // A directory where the save's temporary file goes makes every save fail.
    const std::string blocker = top + "/talmir.evn.tmp";
    ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
    const std::string warning = "WARNING: Event database not saved yet: " + top + "/talmir.evn\n";
    drop("a.prt", 5);
    std::string out = scans(1, SCAN_NEW_EVENTS);   // read and shown, not deleted
    EXPECT_EQ(count_of(out, warning), 1);
    EXPECT_TRUE(exists("a.prt"));
    EXPECT_EQ(events_in_list(), 1);
    drop("b.prt", 6);
    for (int i = 0; i < 5; i++) {
        sleep_real_seconds(0.01);   // 20 s: a save is tried again at each scan
        out += scans(1, SCAN_NOTHING);
    }
    EXPECT_EQ(count_of(out, warning), 1);
    EXPECT_TRUE(exists("a.prt") && exists("b.prt"));
    EXPECT_EQ(events_in_list(), 1);
    sleep_real_seconds(1.9);   // past the hour
    EXPECT_EQ(count_of(scans(1, SCAN_NOTHING), warning), 1);

    ASSERT_EQ(rmdir(blocker.c_str()), 0);
    sleep_real_seconds(0.01);
    scans(1, SCAN_NEW_EVENTS);   // saved: a.prt goes, and b.prt is taken
    EXPECT_FALSE(exists("a.prt") || exists("b.prt"));
    EXPECT_EQ(events_in_list(), 2);
    std::ifstream database(top + "/talmir.evn");
    std::string line;
    int lines = 0;
    while (std::getline(database, line))
        lines++;
    EXPECT_EQ(lines, 3);
    EXPECT_NE(access((top + "/talmir.evn.taken").c_str(), F_OK), 0);
}

TEST_F(IntakeTest, PrintoutAppendedWhileGivenBackDeletedOnceSaved)
{
    // Taken, given back when the save fails, then its writer adds a line
    // after the event line: the save that succeeds deletes it, and no later
    // scan takes its event again.
    ASSERT_NO_FATAL_FAILURE(take_while_saves_fail("a.prt", 5));
    sleep_real_seconds(0.01);
    std::ofstream(events + "/a.prt", std::ios::app) << " STATION LINE AFTER THE EVENT\n";
    ASSERT_NO_FATAL_FAILURE(let_saves_succeed());
    scans(1, SCAN_NOTHING);
    EXPECT_FALSE(exists("a.prt"));
    scans(3, SCAN_NOTHING);
    EXPECT_EQ(events_in_list(), 1);
}

TEST_F(IntakeTest, PrintoutRewrittenWhileGivenBackIsTakenAgain)
{
    // Taken, given back when the save fails, then written again in place
    // (cut and rewritten, the same inode) with another event: the save that
    // succeeds leaves it, as another printout, and the next scan takes its
    // event. Neither event is lost.
    ASSERT_NO_FATAL_FAILURE(take_while_saves_fail("a.prt", 5));
    struct stat before;
    ASSERT_EQ(stat((events + "/a.prt").c_str(), &before), 0);
    sleep_real_seconds(0.01);
    drop("a.prt", 6);
    struct stat after;
    ASSERT_EQ(stat((events + "/a.prt").c_str(), &after), 0);
    ASSERT_EQ(after.st_ino, before.st_ino);
    ASSERT_NO_FATAL_FAILURE(let_saves_succeed());
    scans(1, SCAN_NEW_EVENTS);
    scans(2, SCAN_NOTHING);
    EXPECT_FALSE(exists("a.prt"));
    EXPECT_EQ(events_in_list(), 2);
}

}  // namespace
