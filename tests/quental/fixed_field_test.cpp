// read_fixed_field and the PRT printout reader: field cuts at the line's end,
// the three destination types, hemispheres, the year pivot and fields left
// alone when their columns hold no number.
#include <gtest/gtest.h>

#include <string>

#include "fixed_field.h"
#include "prt_printout.h"

TEST(ReadFixedField, CutsConvertsAndLeavesUnconvertedAlone)
{
    struct Case {
        const char *line;
        short column;
        const char *format;
        int converted;
        double value;  // expected value when converted, else the untouched 99
    };
    const Case cases[] = {
        {"  1234", 2, "%2d", 1, 12},        // width cuts "1234" to "12"
        {" 7", 0, "%2d", 1, 7},             // leading blank skipped
        {"ab 12.50x", 2, "%5f", 1, 12.5},   // float
        {"ab 12.50x", 2, "%5lf", 1, 12.5},  // double, same width digit
        {"12", 1, "%5d", 1, 2},             // copy stops at the line's end
        {"12", 2, "%2d", 0, 99},            // column at the line's end
        {"12", 40, "%2d", 0, 99},           // column past it
        {"      ", 1, "%3d", 0, 99},        // blank field
        {"  xy", 2, "%2d", 0, 99},          // no number
        {"123", 0, "%d", 0, 99},            // no width digit
        {"-5 ", 0, "%3d", 1, -5},
        {"  nan", 0, "%5f", 0, 99},         // NaN and infinity are no numbers here
        {" -inf", 0, "%5lf", 0, 99},
        {"9e99 ", 0, "%5f", 0, 99},         // overflows the float
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.line) + " @" + std::to_string(c.column) + " " + c.format);
        std::string format = c.format;
        if (format.back() == 'd') {
            int out = 99;
            EXPECT_EQ(read_fixed_field(c.line, c.column, c.format, &out), c.converted);
            EXPECT_EQ(out, static_cast<int>(c.value));
        } else if (format.ends_with("lf")) {
            double out = 99;
            EXPECT_EQ(read_fixed_field(c.line, c.column, c.format, &out), c.converted);
            EXPECT_DOUBLE_EQ(out, c.value);
        } else {
            float out = 99;
            EXPECT_EQ(read_fixed_field(c.line, c.column, c.format, &out), c.converted);
            EXPECT_FLOAT_EQ(out, static_cast<float>(c.value));
        }
    }
}

TEST(ReadFixedField, ColumnNearLongLineEndNeverReadsPast)
{
    std::string line(300, '7');
    int out = 0;
    EXPECT_EQ(read_fixed_field(line.c_str(), 298, "%9d", &out), 1);
    EXPECT_EQ(out, 77);
}

namespace {

PrtEvent unread_event()
{
    PrtEvent event;
    event.year = event.month = event.day = event.hour = event.minute = -1;
    event.seconds = -1.0f;
    event.latitude = event.longitude = -32767.0;
    event.depth = event.magnitude = event.rms = -32767.0f;
    event.horizontal_error = event.depth_error = -32767.0f;
    event.stations = event.gap = -32767;
    return event;
}

}  // namespace

TEST(PrtPrintout, HeaderAndHemispheres)
{
    std::string header(40, ' ');
    header.replace(0, 6, "  DATE");
    EXPECT_TRUE(prt_is_header_line(header.c_str()));
    EXPECT_FALSE(prt_is_header_line(" DATE"));
    EXPECT_FALSE(prt_is_header_line(""));
    PrtHemispheres plain = prt_read_hemispheres(header.c_str());
    EXPECT_FALSE(plain.south);
    EXPECT_FALSE(plain.west);
    header[24] = 'S';
    header[34] = 'W';
    PrtHemispheres both = prt_read_hemispheres(header.c_str());
    EXPECT_TRUE(both.south);
    EXPECT_TRUE(both.west);
    header[24] = 'N';
    header[34] = 'E';
    EXPECT_FALSE(prt_read_hemispheres(header.c_str()).south);
    EXPECT_FALSE(prt_read_hemispheres(header.c_str()).west);
    EXPECT_FALSE(prt_read_hemispheres("  DATE").south);  // short header
}

TEST(PrtPrintout, YearPivot)
{
    const int cases[][2] = {{99, 1999}, {0, 2000}, {69, 2069}, {70, 1970}, {3, 2003}};
    for (const auto &c : cases) {
        char line[32];
        snprintf(line, sizeof line, " %02d0615 1430 12.50", c[0]);
        PrtEvent event = unread_event();
        ASSERT_TRUE(prt_read_event(line, {false, false}, &event)) << line;
        EXPECT_EQ(event.year, c[1]) << line;
    }
}

TEST(PrtPrintout, MissingPositionKeepsItsValueAndIsNotNegated)
{
    // Date and time only: the position columns are blank.
    PrtEvent event = unread_event();
    EXPECT_TRUE(prt_read_event(" 030615 1430 12.50", {true, true}, &event));
    EXPECT_DOUBLE_EQ(event.latitude, -32767.0);
    EXPECT_DOUBLE_EQ(event.longitude, -32767.0);
    EXPECT_FLOAT_EQ(event.depth, -32767.0f);
    EXPECT_EQ(event.gap, -32767);

    // A blank minute column leaves the time unread.
    PrtEvent partial = unread_event();
    EXPECT_FALSE(prt_read_event(" 030615 14   12.50", {false, false}, &partial));
}
