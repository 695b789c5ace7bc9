// Map layers and symbols with the plotting calls recorded: degree texts,
// trimmed numbers, grid sweeps ending at the globe's limits, layer files
// (stations, annotations, binary and text line data), legend classes and the
// side panel positions.
#include "event_list.h"
#include "event_symbols.h"
#include "fake_vexil.h"
#include "map_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

std::string write_file(const char *name, const std::string &bytes)
{
    std::string path = std::string("/tmp/talmir_layers_") + std::to_string(getpid()) + name;
    FILE *fp = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), fp);
    fclose(fp);
    return path;
}

std::vector<FakeVexilCall> calls_of(const char *what)
{
    std::vector<FakeVexilCall> found;
    for (const auto &call : fake_vexil_calls)
        if (call.what == what)
            found.push_back(call);
    return found;
}

TEST(Texts, FormatDms)
{
    struct { double degrees; bool latitude; const char *text; } rows[] = {
        {45.5, true, "N45:30'00\""},   {190, false, "W170:00'00\""},
        {100, true, "N80:00'00\""},    {10.99999, true, "N10:59'60\""},
        {0, true, "N00:00'00\""},      {0, false, "E000:00'00\""},
        {-33.9, true, "S33:53'60\""},  {-200, false, "E160:00'00\""},
        {-100, true, "S80:00'00\""},   {-120.25, false, "W120:15'00\""},
    };
    for (const auto &row : rows) {
        char text[DMS_TEXT_SIZE];
        int16_t length = format_dms(text, row.degrees, row.latitude);
        EXPECT_STREQ(text, row.text) << row.degrees;
        EXPECT_EQ(length, static_cast<int16_t>(strlen(row.text)));
    }
}

TEST(Texts, TrimmedNumber)
{
    struct { float value; const char *text; } rows[] = {
        {2.5f, "2.5"}, {3.0f, "3"}, {10.0f, "10"}, {0.0f, "0"}, {-1.25f, "-1.25"}, {0.1f, "0.1"}};
    for (const auto &row : rows) {
        char text[32];
        format_trimmed_number(text, sizeof text, row.value);
        EXPECT_STREQ(text, row.text);
    }
}

TEST(Grid, SweepsEndAtTheLimits)
{
    // GRID_TICKS 420 (7 degrees) on a map near the date line and the south
    // pole: westward pieces at -175 end at -180, southward ones at -84 at -90.
    set_map(-80, -178, 30);
    map_settings.grid_ticks = 420;
    map_settings.grid_type = GRID_LINES;
    draw_grid();
    EXPECT_FALSE(calls_of("draw").empty());
    for (const auto &call : fake_vexil_calls)
        if (call.what == "move" || call.what == "draw") {
            EXPECT_LE(std::fabs(call.x), 4.0f + 1e-4f);
            EXPECT_LE(std::fabs(call.y), 4.0f + 1e-4f);
        }
    // The interval text, centred under the map.
    auto texts = calls_of("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back().text, "GRID INTERVAL=7.00 DEGREES");
    EXPECT_LT(texts.back().value, 0);
    EXPECT_FLOAT_EQ(texts.back().y, -4.09f);

    set_map(0, 0, 1);
    map_settings.grid_ticks = 30;
    map_settings.grid_type = GRID_TICKS_ONLY;
    draw_grid();
    texts = calls_of("text");
    EXPECT_EQ(texts.back().text, "GRID INTERVAL=30.00 MINUTES");
    // Tick crosses at every half degree: the one at the centre is 0.05 x 0.5
    // degrees each way, 0.025 units at 0.25 degrees per unit... of a 0.025-degree arm.
    // The arm is longer than one step of 0.0025 degrees, so it is walked: its
    // pieces run on along x = 0 from y = -0.1 to y = 0.1.
    bool centre_tick = false;
    auto pens = fake_vexil_calls;
    for (size_t i = 0; i + 1 < pens.size() && !centre_tick; i++) {
        if (pens[i].what != "move" || pens[i].x != 0.0f || std::fabs(pens[i].y + 0.1f) > 1e-5f)
            continue;
        size_t j = i;
        while (j + 2 < pens.size() && pens[j + 1].what == "draw" && pens[j + 1].x == 0.0f &&
               pens[j + 2].what == "move" && pens[j + 2].x == 0.0f && pens[j + 2].y == pens[j + 1].y)
            j += 2;
        centre_tick = pens[j + 1].what == "draw" && pens[j + 1].x == 0.0f &&
                      std::fabs(pens[j + 1].y - 0.1f) < 1e-5f;
    }
    EXPECT_TRUE(centre_tick);
}

TEST(Grid, CornerLabelsOffTheGlobe)
{
    set_map(10, 20, 90);   // the globe is smaller than the window
    map_settings.grid_type = GRID_NONE;
    draw_corner_labels();
    auto texts = calls_of("text");
    ASSERT_GE(texts.size(), 9u);
    EXPECT_EQ(texts[0].text, "S80:00'00\"");    // 10 - 90
    EXPECT_EQ(texts[1].text, "W070:00'00\"");   // 20 - 90
    EXPECT_FLOAT_EQ(texts[1].angle, 90.0f);
    EXPECT_EQ(texts[4].text, "N80:00'00\"");    // 10 + 90 = 100, folded
    EXPECT_EQ(texts[5].text, "E110:00'00\"");
}

TEST(Layers, StationsAndAnnotations)
{
    set_map(45, -120, 5);
    std::string stations = write_file("st", "ABC  45.0   -120.0 extra\n# comment\n SKIP 45 -120\n"
                                            "EDGE 45.0 -113.5\nBAD 95.0 10\nNOBLANK\r\n");
    snprintf(map_settings.station_file, MAP_PATH_SIZE, "%s", stations.c_str());
    ASSERT_TRUE(plot_stations());
    auto texts = calls_of("text");
    ASSERT_EQ(texts.size(), 1u);   // EDGE's name would cross the border
    EXPECT_EQ(texts[0].text, "ABC");
    EXPECT_FLOAT_EQ(texts[0].x, 0.0f);
    EXPECT_FLOAT_EQ(texts[0].y, -1.2f * 0.075f - 0.05f);
    EXPECT_EQ(calls_of("draw").size(), 6u);   // two triangles
    map_settings.pens[PEN_STATION_TEXT].size = 0.001f;
    fake_vexil_calls.clear();
    ASSERT_TRUE(plot_stations());
    EXPECT_TRUE(calls_of("text").empty());

    std::string notes = write_file("an", "-33.9 18.4 0.1 0 4 CAPE TOWN\nX 1 2 3 4 5 no\n"
                                         "45 -120 0.2 30 5 CENTRE\n45 -120 0.2\n");
    set_map(45, -120, 5);
    snprintf(map_settings.annotation_file, MAP_PATH_SIZE, "%s", notes.c_str());
    ASSERT_TRUE(plot_annotations());
    texts = calls_of("text");
    ASSERT_EQ(texts.size(), 1u);   // Cape Town lies on the far side
    EXPECT_EQ(texts[0].text, "CENTRE\n");
    EXPECT_EQ(texts[0].value, -7);
    EXPECT_FLOAT_EQ(texts[0].angle, 30.0f);
    EXPECT_EQ(calls_of("color").back().value, 5);
    remove(stations.c_str());
    remove(notes.c_str());
}

std::string binary_record(int8_t line_type, int16_t colour, int32_t count,
                          const std::vector<std::pair<float, float>> &points)
{
    std::string bytes = "L";
    bytes += static_cast<char>(line_type);
    bytes.append(reinterpret_cast<const char *>(&colour), 2);   // little-endian host in CI
    bytes.append(reinterpret_cast<const char *>(&count), 4);
    for (auto [lon, lat] : points) {
        bytes.append(reinterpret_cast<const char *>(&lon), 4);
        bytes.append(reinterpret_cast<const char *>(&lat), 4);
    }
    return bytes;
}

TEST(Layers, LineData)
{
    set_map(0, 0, 20);
    std::string bytes = binary_record(1, 4, 1, {{0, 0}}) +
                        binary_record(2, 5, 3, {{0, 0}, {5, 0}, {190, 100}}) + "X" +
                        binary_record(3, 6, 2, {{0, 0}, {1, 1}});
    std::string path = write_file("bin", bytes);
    snprintf(map_settings.line_data_file, MAP_PATH_SIZE, "%s", path.c_str());
    ASSERT_TRUE(plot_line_data());
    auto colours = calls_of("color");
    ASSERT_EQ(colours.size(), 2u);   // the record after 'X' is never read
    EXPECT_EQ(colours[1].value, 5);
    auto draws = calls_of("draw");
    ASSERT_GE(draws.size(), 2u);   // then walked towards (-80, -170), folded from (100, 190)
    bool reached = false;          // the walk from (0, 0) ends at (0, 5)
    for (const auto &draw : draws)
        if (std::fabs(draw.x - 0.99873f) < 1e-5f && draw.y == 0.0f)
            reached = true;
    EXPECT_TRUE(reached);

    std::string text = write_file("txt", "color = 9\nu 0 0\nd 10 20\nline=2\nD 0 5\nU 100 190\nD 1 1");
    snprintf(map_settings.line_data_file, MAP_PATH_SIZE, "%s", text.c_str());
    fake_vexil_calls.clear();
    ASSERT_TRUE(plot_line_data());
    EXPECT_EQ(calls_of("color").back().value, 9);
    EXPECT_EQ(calls_of("line").back().value, 2);
    draws = calls_of("draw");
    EXPECT_GE(draws.size(), 2u);
    // Before any COLOR or LINE line the labels pen, selected for the corner
    // labels just before, draws on: no pen call of its own.
    std::string plain = write_file("plain", "u 0 0\nd 10 20\n");
    snprintf(map_settings.line_data_file, MAP_PATH_SIZE, "%s", plain.c_str());
    fake_vexil_calls.clear();
    ASSERT_TRUE(plot_line_data());
    EXPECT_TRUE(calls_of("color").empty() && calls_of("line").empty());
    EXPECT_FALSE(calls_of("draw").empty());
    remove(path.c_str());
    remove(text.c_str());
    remove(plain.c_str());
}

TEST(Symbols, LegendClassesAndPanel)
{
    set_map(0, 0, 20);
    map_settings.legend_count = 3;
    map_settings.legend[0] = {0.1f, 2.0f};
    map_settings.legend[1] = {0.2f, 3.0f};
    map_settings.legend[2] = {0.3f, 4.0f};
    EXPECT_FLOAT_EQ(legend_symbol_size(3.5f), 0.2f);
    EXPECT_FLOAT_EQ(legend_symbol_size(1.5f), 0.01f);
    EXPECT_FLOAT_EQ(legend_symbol_size(4.0f), 0.3f);
    map_settings.legend[0] = {0.3f, 4.0f};   // descending: the last reached wins
    map_settings.legend[2] = {0.1f, 2.0f};
    EXPECT_FLOAT_EQ(legend_symbol_size(3.5f), 0.1f);

    snprintf(map_settings.title, sizeof map_settings.title, "100%% MAP");
    map_settings.legend[0] = {0.1f, 2.5f};
    map_settings.legend_count = 1;
    draw_side_panel();
    struct { const char *text; float x, y; } expected[] = {
        {"TALMIR 2.90", 4.2f, -3.99f}, {"H=HARDCOPY", 4.2f, -3.89f},
        {"P=PURGE DATABASE", 4.2f, -3.74f}, {"ESC=QUIT", 4.2f, -3.59f},
        {"SYSTEM TIME", 5.0f, 3.875f}, {"LATEST EVENT", 5.0f, 3.475f},
        {" = STATION", 4.675f, 2.65f}, {" = LATEST", 4.65f, 2.375f},
        {"100% MAP", 5.1f, 2.025f}, {" >= 2.5", 4.75f, 1.475f},
        {"", 5.1f, 1.725f},   // the empty heading: pen and move all the same
    };
    auto texts = calls_of("text");
    for (const auto &row : expected) {
        bool found = false;
        for (const auto &call : texts)
            if (call.text == row.text && std::fabs(call.x - row.x) < 1e-5f &&
                std::fabs(call.y - row.y) < 1e-5f)
                found = true;
        EXPECT_TRUE(found) << row.text;
    }
    EXPECT_FLOAT_EQ(texts[0].height, 0.05f);
    EXPECT_FLOAT_EQ(map_settings.pens[PEN_TEXT].size, 0.1f);
}

}  // namespace
