// ZANTEL's rasteriser and passes: the clipped line drawing against a literal
// step-by-step reference over many lines and bands, and a page rendered in
// several bands against the same page in one band.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pcl_raster.h"
#include "vxg_format.h"
#include "zantel_program.h"

// The rasteriser as written down: every step taken, the pattern advanced at
// each dot, a dot kept only inside the band and the page.
struct ReferenceBand {
    int first_row, last_row;
    std::vector<unsigned char> rows;
    uint32_t pattern, mask;
};

static void reference_dot(ReferenceBand *band, int64_t x, int64_t y)
{
    if ((band->pattern & band->mask) && x >= band->first_row && x <= band->last_row && y >= 0 &&
        y < 2400)
        band->rows[(x - band->first_row) * 300 + y / 8] |= 0x80 >> (y % 8);
    band->mask = band->mask == 1 ? 0x80000000u : band->mask >> 1;
}

static void reference_line(ReferenceBand *band, int x0, int y0, int x1, int y1)
{
    int64_t dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) {
        reference_dot(band, x0, y0);
        return;
    }
    int64_t n = std::max(std::llabs(dx), std::llabs(dy));
    int64_t ix, iy;
    if (std::llabs(dx) > std::llabs(dy)) {
        ix = dx > 0 ? 65536 : -65536;
        iy = dy * 65536 / n;
    } else {
        iy = dy > 0 ? 65536 : -65536;
        ix = dx * 65536 / n;
    }
    int64_t x = int64_t(x0) * 65536, y = int64_t(y0) * 65536;
    for (int64_t i = 0; i < n; i++, x += ix, y += iy)
        reference_dot(band, x >> 16, y >> 16);
}

TEST(LineRasteriser, MatchesStepByStepReference)
{
    std::srand(11);
    const int sections[] = {1, 3, 15};
    for (int count : sections) {
        int rows = 3000 / count;
        std::vector<unsigned char> band_rows(size_t(rows) * 300);
        raster_band.band_rows = band_rows.data();
        for (int trial = 0; trial < 300; trial++) {
            int section = std::rand() % count;
            raster_band.first_row = section * rows;
            raster_band.last_row = raster_band.first_row + rows - 1;
            std::fill(band_rows.begin(), band_rows.end(), 0);
            ReferenceBand reference{raster_band.first_row, raster_band.last_row,
                                    std::vector<unsigned char>(band_rows.size()), 0, 0x80000000u};
            int line_type = std::rand() % 11;
            pcl_set_line_type(line_type);
            const uint32_t patterns[] = {0xFFFFFFFF, 0xFFFFFFCC, 0xFFFFFCCC, 0xFFFFCCCC,
                                         0xFFFCCCCC, 0xFFCCCCCC, 0xFCCCCCCC, 0xCCCCCCCC,
                                         0xC0C0C0C0, 0xC000C000, 0xFFFFFFFF};
            reference.pattern = patterns[line_type];
            for (int line = 0; line < 20; line++) {
                // Mostly on the page, some far off it and some at the int16 limits.
                auto coordinate = [](int span) {
                    int kind = std::rand() % 10;
                    if (kind == 0)
                        return int(std::rand() % 2 ? INT16_MAX : INT16_MIN);
                    if (kind == 1)
                        return std::rand() % 20000 - 10000;
                    return std::rand() % (span + 200) - 100;
                };
                int x0 = coordinate(3000), y0 = coordinate(2400);
                int x1 = std::rand() % 4 ? coordinate(3000) : x0;
                int y1 = std::rand() % 4 ? coordinate(2400) : y0;
                pcl_draw_line(int16_t(x0), int16_t(y0), int16_t(x1), int16_t(y1));
                reference_line(&reference, x0, y0, x1, y1);
            }
            ASSERT_EQ(band_rows, reference.rows) << "sections " << count << " trial " << trial;
        }
        raster_band.band_rows = nullptr;
    }
}

static std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

static void put_int16(std::string *out, int16_t value)
{
    out->push_back(char(value & 0xFF));
    out->push_back(char((value >> 8) & 0xFF));
}

static void put_float(std::string *out, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    for (int i = 0; i < 4; i++)
        out->push_back(char((bits >> (8 * i)) & 0xFF));
}

static void put_pen(std::string *out, int16_t tag, float x, float y)
{
    put_int16(out, tag);
    put_float(out, x);
    put_float(out, y);
}

static int run_zantel(const std::string &input, const std::string &output, size_t band_limit)
{
    pcl_limit_band_bytes(band_limit);
    std::string port = "/P" + output;
    const char *arguments[] = {"zantel", input.c_str(), port.c_str(), "/T0", "/M3"};
    return driver_main(5, const_cast<char **>(arguments), &zantel_program);
}

TEST(Passes, SeveralBandsGiveTheSamePageAsOne)
{
    // No window record at the start, a draw before any move, a dashed line
    // across the band borders and a new origin with no window record after
    // it: each pass must start from the same state as the first.
    std::string metafile;
    put_int16(&metafile, VXG_LINE_TYPE);
    put_int16(&metafile, 7);
    put_pen(&metafile, VXG_DRAW, 6.0f, 3.0f);
    put_pen(&metafile, VXG_DRAW, 9.5f, 7.0f);
    put_pen(&metafile, -VXG_MOVE, 1.0f, 1.0f);
    put_pen(&metafile, VXG_DRAW_RELATIVE, 2.0f, 0.5f);
    put_pen(&metafile, VXG_DRAW, 7.0f, 1.0f);
    put_int16(&metafile, VXG_END);
    std::string input = testing::TempDir() + "passes.vxg";
    std::ofstream(input, std::ios::binary) << metafile;
    std::string one_band = testing::TempDir() + "one_band.pcl";
    std::string bands = testing::TempDir() + "bands.pcl";
    ASSERT_EQ(run_zantel(input, one_band, 0), 0);
    ASSERT_EQ(run_zantel(input, bands, 300000), 0);   // three bands of 1000 rows
    std::string single = read_file(one_band), several = read_file(bands);
    EXPECT_GT(single.size(), 3000u * 5);
    EXPECT_EQ(single, several);
}
