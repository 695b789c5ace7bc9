// A small program for the window tests: draws a scene in plot mode 1, then
// reports every event of the waiting calls on its own line until the window
// closes. Scenes: "font" (every glyph, large), "lines" (two lines and a
// fill), "console" (no plot: console keys until 1.5 s pass without one).
// Usage: vexil_probe <scene> <gcursor|wait|rotated>
#include "vexil.h"

#include <cstdio>
#include <cstring>

static void draw_font(void)
{
    vexil_color(7);
    for (int code = 33; code < 127; code++) {
        int slot = code - 33;
        char text[2] = {static_cast<char>(code), '\0'};
        vexil_text(0.2f + (slot % 12) * 0.8f, 7.0f - (slot / 12) * 0.95f, 0.6f, text, 0.0f, 1);
    }
}

static void draw_lines(void)
{
    vexil_color(4);
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_plot(9.0f, 7.0f, VEXIL_DRAW);
    vexil_color(1);
    vexil_plot(1.0f, 4.0f, VEXIL_MOVE);
    vexil_plot(9.0f, 4.0f, VEXIL_DRAW);
    vexil_fill_rect(4.0f, 6.0f, 6.0f, 7.0f, 2);
}

// Before any plot the waiting calls read the console only.
static int report_console_keys(void)
{
    constexpr int IDLE_PASSES_TO_END = 15;
    for (int idle = 0; idle < IDLE_PASSES_TO_END;) {
        int16_t code = vexil_wait_event(0);
        if (code == 1) {
            idle++;
            continue;
        }
        idle = 0;
        printf("event %d -1 -1\n", code);
        fflush(stdout);
    }
    printf("ended\n");
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 3 || vexil_init("") == 0)
        return 2;
    if (strcmp(argv[1], "console") == 0)
        return report_console_keys();
    bool rotated = strcmp(argv[2], "rotated") == 0;
    if (rotated)
        vexil_set_rotated();
    vexil_set_title("Vexil Probe");
    if (vexil_begin(1) == 0)
        return 2;
    if (strcmp(argv[1], "font") == 0)
        draw_font();
    else
        draw_lines();
    printf("window %d %d\n", vexil_max_x(), vexil_max_y());
    fflush(stdout);
    for (;;) {
        float x = -1.0f, y = -1.0f;
        int16_t code = strcmp(argv[2], "wait") == 0 ? vexil_wait_event(1) : gcursor(&x, &y);
        printf("event %d %.4f %.4f\n", code, x, y);
        fflush(stdout);
        if (code == 0)
            break;
    }
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    printf("ended\n");
    return 0;
}
