// The test sheet: frame, corner labels, text at four angles, the device
// queries, relative pen codes, the sixteen colour bars, the line types and
// a square drawn in a second world window.
#include "vextest.h"

#include "vexil.h"

#include <cstdio>
#include <cstring>

static const char VERSION_TEXT[] = "Testing Vexil Version 2.20.";

// Passes the text's length negated; the corner labels below pass theirs positive.
static void centred_text(float x, float y, float height, const char *text, float angle)
{
    vexil_text(x, y, height, text, angle, -static_cast<int32_t>(strlen(text)));
}

static void draw_frame_and_labels(void)
{
    // The frame runs around the 0, 0 to 10, 8 window that draw_second_window restores at its end,
    // and the last draw closes it at the start point.
    vexil_color(1);
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    vexil_plot(0.0f, 8.0f, VEXIL_DRAW);
    vexil_plot(10.0f, 8.0f, VEXIL_DRAW);
    vexil_plot(10.0f, 0.0f, VEXIL_DRAW);
    vexil_plot(0.0f, 0.0f, VEXIL_DRAW);

    vexil_color(7);
    // The last argument is the string's length: "0.0,0.0" has 7 characters and "10.0,8.0" has 8.
    vexil_text(0.1f, 0.1f, 0.15f, "0.0,0.0", 0.0f, 7);
    vexil_text(8.7f, 7.75f, 0.15f, "10.0,8.0", 0.0f, 8);

    // There is one copy per edge, 0.25 in from that edge at its midpoint: left at 90 degrees,
    // bottom at 180, right at 270 and top at 0.
    centred_text(0.25f, 4.0f, 0.2f, VERSION_TEXT, 90.0f);
    centred_text(5.0f, 0.25f, 0.2f, VERSION_TEXT, 180.0f);
    centred_text(9.75f, 4.0f, 0.2f, VERSION_TEXT, 270.0f);
    centred_text(5.0f, 7.75f, 0.2f, VERSION_TEXT, 0.0f);

    char mode_text[128];
    // The mode is printed twice, in decimal and in hex, so mode 18 reads "18(12h)"; snprintf cuts
    // text beyond 127 characters.
    snprintf(mode_text, sizeof mode_text, "MODE: %d(%Xh), %d X %d, %d COLORS",
             vexil_video_mode(), static_cast<unsigned>(vexil_video_mode()), vexil_max_x(),
             vexil_max_y(), vexil_color_count());
    vexil_color(15);
    centred_text(5.0f, 7.25f, 0.2f, mode_text, 0.0f);
}

static void draw_relative_box(void)
{
    vexil_color(7);
    vexil_plot(0.5f, 0.5f, VEXIL_MOVE);
    // Each step is taken from the last point: up 7, right 9, down 7 and left 9, giving a box inset
    // 0.5 from the frame that closes at 0.5, 0.5.
    vexil_plot(0.0f, 7.0f, VEXIL_DRAW_RELATIVE);
    vexil_plot(9.0f, 0.0f, VEXIL_DRAW_RELATIVE);
    vexil_plot(0.0f, -7.0f, VEXIL_DRAW_RELATIVE);
    vexil_plot(-9.0f, 0.0f, VEXIL_DRAW_RELATIVE);
}

static void draw_colour_bars(void)
{
    int colours = vexil_color_count();
    // The bars share the 8 units from x = 1 to 9; with 16 colours each bar is 0.5 wide, so bar 3
    // spans 2.5 to 3.0.
    float w = 8.0f / static_cast<float>(colours);
    for (int i = 0; i < colours; i++) {
        float x = static_cast<float>(i) * w + 1.0f;
        // Each bar is filled in the colour whose number is written above it.
        vexil_fill_rect(x, 5.25f, x + w, 6.85f, static_cast<int16_t>(i));
        vexil_color(7);
        vexil_plot(x, 5.25f, VEXIL_MOVE);
        vexil_plot(x + w, 5.25f, VEXIL_DRAW);
        vexil_plot(x + w, 6.85f, VEXIL_DRAW);
        vexil_plot(x, 6.85f, VEXIL_DRAW);
        vexil_plot(x, 5.25f, VEXIL_DRAW);
        char number[16];
        snprintf(number, sizeof number, "%d", i);
        centred_text(x + w / 2.0f, 7.0f, 0.1f, number, 0.0f);
    }
}

static void draw_line_types(void)
{
    vexil_color(15);
    vexil_line_type(9);
    vexil_plot(1.0f, 5.0f, VEXIL_MOVE);
    vexil_plot(9.0f, 5.0f, VEXIL_DRAW);
    vexil_line_type(10); // the library makes it 9
    vexil_plot(1.0f, 5.1f, VEXIL_MOVE);
    vexil_plot(9.0f, 5.1f, VEXIL_DRAW);

    // Eight 2-by-2 squares with both diagonals, one per line type.
    float y = 2.8125f;
    for (int i = 0; i < 8; i++) {
        // There are four squares per row: the first row starts at y = 2.8125, the second 2.125
        // lower at 0.6875.
        if (i == 4)
            y -= 2.125f;
        vexil_line_type(static_cast<int16_t>(i));
        vexil_color(static_cast<int16_t>(i + 1));
        // Left edges step by 2.125, leaving 0.125 between the 2-unit squares, so square 3 spans
        // 7.1875 to 9.1875.
        vexil_plot(static_cast<float>(i % 4) * 2.125f + 0.8125f, y, VEXIL_MOVE);
        vexil_plot(2.0f, 0.0f, VEXIL_DRAW_RELATIVE);
        vexil_plot(0.0f, 2.0f, VEXIL_DRAW_RELATIVE);
        vexil_plot(-2.0f, 0.0f, VEXIL_DRAW_RELATIVE);
        vexil_plot(0.0f, -2.0f, VEXIL_DRAW_RELATIVE);
        // The relative move back to the top left lets the second diagonal run down to the lower
        // right.
        vexil_plot(2.0f, 2.0f, VEXIL_DRAW_RELATIVE);
        vexil_plot(-2.0f, 0.0f, VEXIL_MOVE_RELATIVE);
        vexil_plot(2.0f, -2.0f, VEXIL_DRAW_RELATIVE);
    }
    // Line type 0 is restored so that the square in the second window is not drawn with type 7.
    vexil_line_type(0);
}

// A square around the sheet's centre, drawn in the window -5, -4, 5, 4.
static void draw_second_window(void)
{
    // This window is 10 by 8 like the sheet's but shifted by 5, 4, so its 0, 0 is the sheet's
    // centre.
    vexil_window(-5.0f, -4.0f, 5.0f, 4.0f);
    vexil_color(7);
    vexil_plot(-1.0f, -1.0f, VEXIL_MOVE);
    vexil_plot(-1.0f, 1.0f, VEXIL_DRAW);
    vexil_plot(1.0f, 1.0f, VEXIL_DRAW);
    vexil_plot(1.0f, -1.0f, VEXIL_DRAW);
    vexil_plot(-1.0f, -1.0f, VEXIL_DRAW);
    vexil_window(0.0f, 0.0f, 10.0f, 8.0f);
}

void draw_test_sheet(void)
{
    draw_frame_and_labels();
    draw_relative_box();
    draw_colour_bars();
    draw_line_types();
    // This runs last because it changes the window, and it comes after draw_line_types has reset
    // the line type.
    draw_second_window();
}
