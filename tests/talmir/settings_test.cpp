// The [TALMIR] section of talmir.ini: section and keys in any case, keys as
// prefixes, values cut or whole, the last line without a line end ignored,
// limits of the texts, the mask and the legend, and the check's refusals.
#include "map_settings.h"

#include "ini_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string write_ini(const std::string &text)
{
    std::string path = "/tmp/talmir_settings_" + std::to_string(getpid()) + ".ini";
    FILE *fp = fopen(path.c_str(), "w");
    fputs(text.c_str(), fp);
    fclose(fp);
    return path;
}

TEST(Settings, IniSection)
{
    std::string legend;
    for (int i = 0; i < 25; i++)
        legend += "LEGEND_CLASS = " + std::to_string(i) + ", 0.5\n";
    std::string path = write_ini(
        "[OTHER]\nEXTENT = 1\n[talmir]\n# comment\norigin_lat = 12.5\nEXTENT_HALF = 5\n"
        "grid_type = t\nOLDEST_EVENT = -24\nPURGE_INTERVAL = 0\n"
        "TITLE = abcdefghijklmnopqrstuvwxyz0123\nEVENT_FILE_MASK = abcdefghijklmnopqrst\n"
        "EVENT_DIR = /Data/Events here\nLEGEND_CLASS = 9\n" + legend +
        "DATE_FORMAT = m\nLEGEND_TYPE = d\nSTATION_SIZE = nan\n[NEXT]\nGRID_TICKS = 5\n");
    set_default_map_settings();
    ASSERT_TRUE(read_map_ini(path.c_str()));
    const MapSettings &s = map_settings;
    EXPECT_EQ(s.origin_lat, 12.5);
    EXPECT_EQ(s.extent, 5);
    EXPECT_EQ(s.grid_type, GRID_TICKS_ONLY);
    EXPECT_EQ(s.oldest_event, 86400);
    EXPECT_EQ(s.purge_interval, 0);
    EXPECT_STREQ(s.title, "ABCDEFGHIJKLMNOPQRSTUVW");
    EXPECT_STREQ(s.event_mask, "abcdefghijkl");
    EXPECT_STREQ(s.event_dir, "/Data/Events");   // paths keep their case, cut at a blank
    EXPECT_EQ(s.legend_count, 23);               // the class without a size and the 24th on: ignored
    EXPECT_EQ(s.legend[0].threshold, 0.0f);
    EXPECT_EQ(s.legend[22].threshold, 22.0f);
    EXPECT_EQ(s.legend[22].size, 0.5f);
    EXPECT_EQ(s.date_format, 4);
    EXPECT_EQ(s.legend_type, LEGEND_BY_DEPTH);
    EXPECT_EQ(s.pens[PEN_STATION].size, 0.15f);   // not a number: kept
    EXPECT_EQ(s.grid_ticks, SETTING_NOT_GIVEN);   // after the section's end
    remove(path.c_str());

    path = write_ini("[TALMIR]\nEXTENT = 3\nGRID_TICKS = 7");   // no line end: ignored
    set_default_map_settings();
    ASSERT_TRUE(read_map_ini(path.c_str()));
    EXPECT_EQ(map_settings.extent, 3);
    EXPECT_EQ(map_settings.grid_ticks, SETTING_NOT_GIVEN);
    remove(path.c_str());
    EXPECT_FALSE(read_map_ini("/nonexistent/talmir.ini"));
}

// Lines are read whole up to INI_LINE_MAX characters; the rest of a longer
// line is dropped with a warning naming the key, and the next line is a line
// of its own.
TEST(Settings, LongLinesAreReadWhole)
{
    const std::string blanks(INI_LINE_MAX, ' ');
    // A comment and a title of 254 characters, then the tail of each.
    std::string path = write_ini("[TALMIR]\nORIGIN_LAT = 1" + blanks + "2\nEXTENT = 4\n;" +
                                 std::string(253, '-') + "EXTENT = 9\nTITLE = " +
                                 std::string(246, 't') + "EXTENT = 8\n"
                                 "LEGEND_CLASS = 3,\n0.25" + blanks + "5\nGRID_TICKS = 6\n");
    set_default_map_settings();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_map_ini(path.c_str()));
    std::string out = testing::internal::GetCapturedStdout();
    const MapSettings &s = map_settings;
    EXPECT_EQ(s.extent, 4);
    EXPECT_STREQ(s.title, std::string(23, 'T').c_str());
    EXPECT_EQ(s.origin_lat, 1);
    EXPECT_EQ(s.legend_count, 1);
    EXPECT_EQ(s.legend[0].size, 0.25f);
    EXPECT_EQ(s.grid_ticks, 6);
    const std::string warning = "\nWARNING: INI line longer than 16384 characters, the rest "
                                "ignored: ";
    EXPECT_NE(out.find(warning + "ORIGIN_LAT\n"), std::string::npos) << out;
    EXPECT_NE(out.find(warning + "LEGEND_CLASS\n"), std::string::npos) << out;
    remove(path.c_str());
}

// A LEGEND_CLASS list that ends in a comma reads on into the next lines;
// the line that ends it (not a number) is then read as a line of its own: a
// section header ends [TALMIR], a key line sets its key.
TEST(Settings, LineEndingAListIsReadAsItsOwn)
{
    struct {
        const char *lines;   // after "[TALMIR]\n"
        const char *title;
        int16_t legend_count;
        double extent;
    } rows[] = {
        {"LEGEND_CLASS=1,\n[OTHER]\nTITLE=not talmir\nEXTENT=9\n", "", 0, SETTING_NOT_GIVEN},
        {"LEGEND_CLASS=1,\nTITLE=lost title\n", "LOST TITLE", 0, SETTING_NOT_GIVEN},
        {"LEGEND_CLASS=1,\n; note\n\nEXTENT=7\nTITLE=t\n", "T", 0, 7},
        {"LEGEND_CLASS=1,\nLEGEND_CLASS=2,\n3\nEXTENT=4\n", "", 1, 4},
        {"LEGEND_CLASS=1,\nTITLE=no line end", "", 0, SETTING_NOT_GIVEN},
        // Lists that end without a trailing comma, or go on with a number.
        {"LEGEND_CLASS=1, 2\nTITLE=t\n[OTHER]\nEXTENT=9\n", "T", 1, SETTING_NOT_GIVEN},
        {"LEGEND_CLASS=1,\n2\nTITLE=t\n", "T", 1, SETTING_NOT_GIVEN},
        {"LEGEND_CLASS=1\nTITLE=t\n", "T", 0, SETTING_NOT_GIVEN},
    };
    for (const auto &row : rows) {
        const std::string path = write_ini(std::string("[TALMIR]\n") + row.lines);
        set_default_map_settings();
        testing::internal::CaptureStdout();
        ASSERT_TRUE(read_map_ini(path.c_str()));
        testing::internal::GetCapturedStdout();
        EXPECT_STREQ(map_settings.title, row.title) << row.lines;
        EXPECT_EQ(map_settings.legend_count, row.legend_count) << row.lines;
        EXPECT_EQ(map_settings.extent, row.extent) << row.lines;
        remove(path.c_str());
    }
    // The class read from the second line is the one given there.
    const std::string path = write_ini("[TALMIR]\nLEGEND_CLASS=1,\nLEGEND_CLASS=2,\n3\n");
    set_default_map_settings();
    testing::internal::CaptureStdout();
    ASSERT_TRUE(read_map_ini(path.c_str()));
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(map_settings.legend_count, 1);
    EXPECT_EQ(map_settings.legend[0].threshold, 2.0f);
    EXPECT_EQ(map_settings.legend[0].size, 3.0f);
    remove(path.c_str());
}

TEST(Settings, Check)
{
    set_default_map_settings();
    map_settings.origin_lat = 10;
    map_settings.origin_lon = 20;
    map_settings.extent = 5;
    map_settings.grid_ticks = 30;
    snprintf(map_settings.event_dir, MAP_PATH_SIZE, "/tmp");
    EXPECT_TRUE(check_map_settings());
    struct { double extent, ticks; int16_t grid; bool good; } rows[] = {
        {5, 30, GRID_LINES, true},   {0, 30, GRID_LINES, false},  {-1, 30, GRID_NONE, false},
        {5, 0, GRID_NONE, false},    {5, SETTING_NOT_GIVEN, GRID_NONE, true},
        {5, SETTING_NOT_GIVEN, GRID_LINES, false}, {5, 0.5, GRID_LINES, false},
        {90, 10, GRID_TICKS_ONLY, false}, {90, 60, GRID_TICKS_ONLY, true},
        // Every extent above 60 draws the same whole hemisphere as 60 does, so
        // the guard counts its grid as at 60: 500 intervals of 14.4 minutes.
        {60, 14.5, GRID_LINES, true},    {60, 14.3, GRID_LINES, false},
        {61, 14.5, GRID_LINES, true},    {61, 14.3, GRID_LINES, false},
        {300, 60, GRID_LINES, true},     {300, 14.5, GRID_TICKS_ONLY, true},
        {300, 14.3, GRID_LINES, false},  {1e6, 60, GRID_LINES, true},
        {5, 1.21, GRID_LINES, true},     {5, 1.19, GRID_LINES, false},
    };
    for (const auto &row : rows) {
        map_settings.extent = row.extent;
        map_settings.grid_ticks = row.ticks;
        map_settings.grid_type = row.grid;
        EXPECT_EQ(check_map_settings(), row.good) << row.extent << " " << row.ticks;
    }
    map_settings.extent = 5;
    map_settings.grid_ticks = 30;
    map_settings.event_dir[0] = '\0';
    EXPECT_FALSE(check_map_settings());
}

}  // namespace
