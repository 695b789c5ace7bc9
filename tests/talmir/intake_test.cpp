// The event directory poll when the directory cannot be read: reported at
// the first scan that finds it so, then at most once an hour while it stays
// so, and at once again when it goes after having come back. The monotonic
// clock runs 2000 times as fast, so the hour passes in 1.8 s.
#include "event_intake.h"
#include "event_list.h"
#include "map_settings.h"

#include "wall_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr double CLOCK_FACTOR = 2000.0;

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

}  // namespace
