// The plot passes and the cursor loop: every event is printed, a click or a
// blank marks the position, Enter or the right button starts a new pass,
// Escape or the closed window ends the run; a pass whose plot failed (its
// window or its file) makes the run's exit code 1.
#include "vextest.h"

#include "vexil.h"

#include <cstdio>
#include <cstring>

enum : int16_t { KEY_ENTER = 13, KEY_ESCAPE = 27, KEY_BLANK = 32 };

static void mark_cursor_point(float x, float y)
{
    char text[128];
    snprintf(text, sizeof text, "X = %f, Y = %f", x, y);
    vexil_color(7);
    vexil_plot(x - 0.05f, y - 0.05f, VEXIL_MOVE);
    vexil_plot(x + 0.05f, y + 0.05f, VEXIL_DRAW);
    vexil_plot(x - 0.05f, y - 0.05f, VEXIL_DRAW);
    vexil_plot(x - 0.05f, y + 0.05f, VEXIL_MOVE);
    vexil_plot(x + 0.05f, y - 0.05f, VEXIL_DRAW);
    vexil_plot(x - 0.05f, y + 0.05f, VEXIL_DRAW);
    vexil_fill_rect(2.0f, 0.625f, 8.0f, 0.875f, 0); // blanks the last position text
    vexil_text(5.0f, 0.75f, 0.15f, text, 0.0f, -static_cast<int32_t>(strlen(text)));
    vexil_refresh();
}

static void print_event(float x, float y, int16_t code)
{
    int32_t wide = code;
    char shown = (wide >= 32 && wide <= 126) ? static_cast<char>(wide) : '.';
    printf("\ngcursor(x=%f, y=%f), key=0x%02X '%c'", x, y, static_cast<unsigned>(wide), shown);
    fflush(stdout);
}

int run_test_passes(void)
{
    // The library has reported each failure already; only the exit code
    // is left to tell it.
    bool every_plot_done = true;
    for (;;) {
        vexil_set_title("Vexil Test Harness");
        if (vexil_begin(0) == 0)
            return 1;
        draw_test_sheet();
        float x = 5.0f, y = 4.0f;
        bool next_pass = false;
        while (!next_pass) {
            int16_t code = gcursor(&x, &y);
            print_event(x, y, code);
            switch (code) {
            case VEXIL_EVENT_CLOSED:
            case KEY_ESCAPE:
                vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
                return every_plot_done && vexil_plot_outcome() == 1 ? 0 : 1;
            case VEXIL_EVENT_LEFT_BUTTON:
            case KEY_BLANK:
                mark_cursor_point(x, y);
                break;
            case VEXIL_EVENT_RIGHT_BUTTON:
            case KEY_ENTER:
                vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
                every_plot_done = every_plot_done && vexil_plot_outcome() == 1;
                next_pass = true;
                break;
            default:
                break;
            }
        }
    }
}
