// The event list: order of insertion, purge by age from the newest event,
// walking with first_event and next_event, and the database round trip with
// the exact header line; plus the circles and the latest-event box.
#include "event_intake.h"
#include "event_list.h"
#include "event_symbols.h"
#include "fake_vexil.h"
#include "map_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    const auto began = std::chrono::steady_clock::now();
    ASSERT_TRUE(create_event_list());
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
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
