// The event list: order of insertion, purge by age from the newest event,
// walking with first_event and next_event, and the database round trip with
// the exact header line; plus the circles and the latest-event box.
#include "event_intake.h"
#include "event_list.h"
#include "event_symbols.h"
#include "fake_vexil.h"
#include "map_layers.h"

#include "wall_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The load with its first save; sanitizers slow it several times over.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kLoadSecondsMax = 5.0;
#else
constexpr double kLoadSecondsMax = 1.0;
#endif

class EventListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_default_map_settings();
        map_settings.origin_lat = 0;
        map_settings.origin_lon = 0;
        map_settings.extent = 20;
        setup_map_geometry();
        path = "/tmp/talmir_events_" + std::to_string(getpid()) + ".evn";
        remove(path.c_str());
        snprintf(map_settings.event_database, MAP_PATH_SIZE, "%s", path.c_str());
        ASSERT_TRUE(create_event_list());
        fake_vexil_calls.clear();
    }
    void TearDown() override
    {
        set_event_database_loaded(false);
        free_event_list();
        remove(path.c_str());
    }
    static void add(double time, float magnitude = 1.0f, double lat = 0.0, double lon = 0.0)
    {
        EventRecord record = {nullptr, time, lat, lon, 5.0f, magnitude};
        ASSERT_TRUE(insert_event(&record));
    }
    static std::vector<std::pair<double, float>> contents()
    {
        std::vector<std::pair<double, float>> out;
        EventRecord record;
        for (bool more = first_event(&record); more; more = next_event(&record))
            out.push_back({record.origin_time, record.magnitude});
        return out;
    }
    std::string path;
};

TEST_F(EventListTest, NewestFirstEqualTimesInArrivalOrder)
{
    EventRecord record;
    EXPECT_FALSE(first_event(&record));
    add(10 * 3600, 1);
    add(12 * 3600, 2);
    add(11 * 3600, 3);
    add(11 * 3600, 4);
    std::vector<std::pair<double, float>> expected = {
        {12 * 3600, 2}, {11 * 3600, 3}, {11 * 3600, 4}, {10 * 3600, 1}};
    EXPECT_EQ(contents(), expected);
    ASSERT_TRUE(first_event(&record));
    while (next_event(&record)) {
    }
    EventRecord last = record;
    EXPECT_FALSE(next_event(&record));
    EXPECT_EQ(record.origin_time, last.origin_time);
}

TEST_F(EventListTest, PurgeByAgeFromTheNewestEvent)
{
    const double day = 86400;
    EXPECT_FALSE(purge_old_events());
    add(0);
    add(2 * day + 23 * 3600);
    add(3 * day);
    EXPECT_FALSE(purge_old_events());   // exactly 72 hours: stays
    EXPECT_EQ(contents().size(), 3u);
    add(3 * day + 1);
    EXPECT_TRUE(purge_old_events());
    EXPECT_EQ(contents().size(), 3u);
    EXPECT_EQ(contents().back().first, 2 * day + 23 * 3600);
}

// Fixes the computer's clock at utc seconds with the given offset of local
// time, for as long as the object lives.
struct FixedClock {
    FixedClock(int64_t utc, int32_t offset)
    {
        const WallClockReading reading = {utc, 0, offset};
        platform_fix_wall_clock(&reading);
    }
    ~FixedClock() { platform_fix_wall_clock(nullptr); }
};

// An event dated after the clock (a misread year) does not set the age: it
// counts from the newest event not after the clock; with every event after
// the clock nothing goes. The future event itself stays.
TEST_F(EventListTest, PurgeAgeNotSetByEventsAfterTheClock)
{
    const double day = 86400;
    const double future = 36500 * day;
    struct {
        int64_t clock;   // UTC seconds; local time the same
        std::vector<double> kept;
    } rows[] = {
        {10 * 86400, {future, 5 * day, 3 * day}},          // day 0 older than 72 h before day 5
        {5 * 86400, {future, 5 * day, 3 * day}},           // an event at the clock is not after it
        {4 * 86400, {future, 5 * day, 3 * day, 0}},        // from day 3: day 0 stays
        {0, {future, 5 * day, 3 * day, 0}},                 // every event after the clock
        {100000 * 86400LL, {future}},                      // none after it: from the newest
    };
    for (const auto &row : rows) {
        free_event_list();
        remove(path.c_str());
        ASSERT_TRUE(create_event_list());
        for (double time : {0.0, 3 * day, 5 * day, future})
            add(time);
        FixedClock clock(row.clock, 0);
        purge_old_events();
        std::vector<double> times;
        for (const auto &record : contents())
            times.push_back(record.first);
        EXPECT_EQ(times, row.kept) << "clock " << row.clock;
    }
}

// The warning of an event after the clock names the printout and the time
// once, as the printout is taken; the clock is the later of UTC and local
// time, since printouts may give either.
TEST_F(EventListTest, EventAfterTheClockIsWarnedOf)
{
    const double hour = 3600;
    struct {
        double time;      // hours after the UTC clock
        int32_t offset;   // local time minus UTC, hours
        bool warned;
    } rows[] = {
        {0.5, 0, true}, {0, 0, false}, {-0.5, 0, false},
        {5, 10, false}, {11, 10, true},    // east of Greenwich: local time is later
        {5, -8, true},  {-5, -8, false},   // west: UTC is later
    };
    const int64_t now = 1718461800;   // 2024-06-15 14:30
    for (const auto &row : rows) {
        FixedClock clock(now, static_cast<int32_t>(row.offset * hour));
        const EventRecord record = {nullptr, now + row.time * hour, 0, 0, 5, 1};
        testing::internal::CaptureStdout();
        warn_future_event(&record, "/events/a.prt");
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(!out.empty(), row.warned) << row.time << " " << row.offset << ": " << out;
    }

    // Through the intake: a printout of 2069 is stored and named once.
    std::string dir = "/tmp/talmir_future_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    snprintf(map_settings.event_dir, MAP_PATH_SIZE, "%s", dir.c_str());
    const std::string printout = dir + "/a.prt";
    std::ofstream(printout) << "  DATE    ORIGIN\n"
                            << " 690615 1430 12.50 10  0.00  45  0.00   1.00   1.00\n";
    FixedClock clock(now, 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(scan_event_directory(), SCAN_NEW_EVENTS);
    EXPECT_EQ(scan_event_directory(), SCAN_NOTHING);
    purge_old_events();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "WARNING: Event dated after the clock (69*166+14:30:12.500) in printout: " +
                       printout + "\n");
    EXPECT_EQ(contents().size(), 1u);
    rmdir(dir.c_str());
}

// Inserted in any order, with times repeated, and purged between: the list
// is the records sorted newest first, equal times in arrival order (a stable
// sort of the arrivals is the reference).
TEST_F(EventListTest, AnyOrderOfArrivalsSortedStably)
{
    std::vector<std::pair<double, float>> arrivals;
    unsigned state = 26;
    for (int i = 0; i < 3000; i++) {
        state = state * 1103515245u + 12345u;
        const double time = static_cast<double>((state >> 8) % 400) * 600.0;
        arrivals.push_back({time, static_cast<float>(i)});
    }
    std::vector<std::pair<double, float>> reference;
    for (size_t i = 0; i < arrivals.size(); i++) {
        add(arrivals[i].first, arrivals[i].second);
        reference.push_back(arrivals[i]);
        if (i == 1500) {   // a purge to ten hours before the newest, then more
            map_settings.oldest_event = 36000;
            EXPECT_TRUE(purge_old_events());
            double newest = 0;
            for (const auto &r : reference)
                newest = std::max(newest, r.first);
            std::erase_if(reference, [&](const auto &r) { return r.first < newest - 36000; });
            map_settings.oldest_event = 1e12;
        }
    }
    std::stable_sort(reference.begin(), reference.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    EXPECT_EQ(contents(), reference);
}

// 100,000 events saved newest first, as the database is written, load in
// well under a second (each insertion used to walk the whole list: seconds).
TEST_F(EventListTest, LargeDatabaseLoadsQuickly)
{
    constexpr int count = 100000;
    free_event_list();
    {
        std::ofstream database(path);
        database << "10 = Date Format (10 = DOY, 4 = Month/Day)\n";
        char line[80];
        for (int i = count - 1; i >= 0; i--) {
            // 2024, day 1 on, one event a minute
            snprintf(line, sizeof line,
                     "24*%03d+%02d:%02d:00.000 +45.0000 -120.0000  10.00  3.00\n", 1 + i / 1440,
                     (i % 1440) / 60, i % 60);
            database << line;
        }
    }
    // Processor time, not wall time: other tests running beside this one
    // must not make a load of n log n look slow.
    const std::clock_t began = std::clock();
    ASSERT_TRUE(create_event_list());
    const double seconds = static_cast<double>(std::clock() - began) / CLOCKS_PER_SEC;
    const auto loaded = contents();
    ASSERT_EQ(loaded.size(), static_cast<size_t>(count));
    EXPECT_TRUE(std::is_sorted(loaded.begin(), loaded.end(),
                               [](const auto &a, const auto &b) { return a.first > b.first; }));
    EXPECT_LT(seconds, kLoadSecondsMax) << "loading took " << seconds << " s";
}

TEST_F(EventListTest, DatabaseRoundTrip)
{
    save_event_database();
    std::ifstream empty(path);
    std::string line;
    std::getline(empty, line);
    EXPECT_EQ(line, "10 = Date Format (10 = DOY, 4 = Month/Day)");
    EXPECT_FALSE(std::getline(empty, line));

    add(1718461812.5, 3.5, -33.9, 18.4);   // 2024-06-15 14:30:12.5
    map_settings.date_format = 4;
    save_event_database();
    std::ifstream saved(path);
    std::getline(saved, line);
    EXPECT_EQ(line, "4 = Date Format (10 = DOY, 4 = Month/Day)");
    std::getline(saved, line);
    EXPECT_EQ(line, "06/15/24 14:30:12.500 -33.9000  +18.4000   5.00  3.50");

    free_event_list();
    ASSERT_TRUE(create_event_list());
    auto loaded = contents();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_NEAR(loaded[0].first, 1718461812.5, 1e-3);
}

// A database named through a symbolic link (to a link, relative) is held,
// saved and kept aside where the links lead; the links stay links.
TEST_F(EventListTest, DatabaseBehindALinkIsSavedThere)
{
    free_event_list();
    remove(path.c_str());
    const std::string dir = "/tmp/talmir_linked_" + std::to_string(getpid());
    const std::string target = dir + "/data/real.evn";
    mkdir(dir.c_str(), 0700);
    mkdir((dir + "/data").c_str(), 0700);
    std::ofstream(target) << "10 = Date Format (10 = DOY, 4 = Month/Day)\n"
                          << "24*167+14:30:12.500 -33.9000  +18.4000   5.00  3.50\n"
                          << "not an event\n";
    ASSERT_EQ(symlink("data/real.evn", (dir + "/middle.evn").c_str()), 0);
    ASSERT_EQ(symlink((dir + "/middle.evn").c_str(), path.c_str()), 0);
    struct stat found;
    ASSERT_EQ(stat(target.c_str(), &found), 0);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(create_event_list());
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("kept as found in: " + target + ".bad\n"), std::string::npos) << out;
    struct stat kept;
    EXPECT_TRUE(stat((target + ".bad").c_str(), &kept) == 0 && kept.st_ino == found.st_ino);
    // Held: the lock is on the file the links lead to.
    const int other = open(target.c_str(), O_RDONLY);
    EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
    close(other);

    add(1718461812.5, 2.5);
    EXPECT_TRUE(finish_event_database());
    struct stat link_status;
    EXPECT_TRUE(lstat(path.c_str(), &link_status) == 0 && S_ISLNK(link_status.st_mode));
    EXPECT_TRUE(lstat((dir + "/middle.evn").c_str(), &link_status) == 0 &&
                S_ISLNK(link_status.st_mode));
    std::ifstream saved(target);
    std::string line;
    int lines = 0;
    while (std::getline(saved, line))
        lines++;
    EXPECT_EQ(lines, 3);   // the header and both events
    EXPECT_NE(access((path + ".tmp").c_str(), F_OK), 0);
    EXPECT_NE(access((target + ".tmp").c_str(), F_OK), 0);

    remove(path.c_str());
    remove((dir + "/middle.evn").c_str());
    remove(target.c_str());
    remove((target + ".bad").c_str());
    rmdir((dir + "/data").c_str());
    rmdir(dir.c_str());
    ASSERT_TRUE(create_event_list());
}

TEST_F(EventListTest, NotSavedBeforeALoad)
{
    set_event_database_loaded(false);
    remove(path.c_str());   // made when the list was created
    save_event_database();
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

// A printout that another program holds locked is given back and brings
// nothing new (no redraw, no save) until it can be read; then it is taken.
TEST_F(EventListTest, LockedPrintoutWaitsForTheNextScan)
{
    std::string dir = "/tmp/talmir_scan_" + std::to_string(getpid());
    mkdir(dir.c_str(), 0700);
    snprintf(map_settings.event_dir, MAP_PATH_SIZE, "%s", dir.c_str());
    std::string printout = dir + "/a.prt";
    std::ofstream(printout) << "  DATE    ORIGIN\n"
                            << " 030615 1430 12.50 10  0.00  45  0.00   1.00   1.00\n";
    FILE *writer = fopen(printout.c_str(), "r");
    ASSERT_NE(writer, nullptr);
    ASSERT_EQ(flock(fileno(writer), LOCK_EX), 0);
    EXPECT_EQ(scan_event_directory(), SCAN_NOTHING);
    EXPECT_EQ(scan_event_directory(), SCAN_NOTHING);
    EXPECT_EQ(access(printout.c_str(), F_OK), 0);
    EXPECT_TRUE(contents().empty());
    fclose(writer);
    EXPECT_EQ(scan_event_directory(), SCAN_NEW_EVENTS);
    EXPECT_EQ(contents().size(), 1u);
    EXPECT_NE(access(printout.c_str(), F_OK), 0);
    EXPECT_EQ(scan_event_directory(), SCAN_NOTHING);
    rmdir(dir.c_str());
}

TEST_F(EventListTest, CirclesAndLatestBox)
{
    draw_latest_event();
    ASSERT_FALSE(fake_vexil_calls.empty());
    EXPECT_EQ(fake_vexil_calls.back().text, "NO EVENTS");
    plot_events();
    fake_vexil_calls.clear();

    add(100, 5.0f, -33.9, 18.4);   // far side of a map centred at 60 N 160 W
    add(50, 1.0f, 0, 0);
    map_settings.origin_lat = 60;
    map_settings.origin_lon = -160;
    setup_map_geometry();
    plot_events();
    for (const auto &call : fake_vexil_calls)
        EXPECT_TRUE(call.what == "color" || call.what == "line") << call.what;
    draw_latest_event();
    std::vector<std::string> texts;
    for (const auto &call : fake_vexil_calls)
        if (call.what == "text")
            texts.push_back(call.text);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0], "70*001+00:01:40");
    EXPECT_EQ(texts[1], "-33.9000  +18.4000");
    EXPECT_EQ(texts[2], "MAG=5.00 DEP=5.00");
}

}  // namespace
