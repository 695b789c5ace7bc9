// Runs one named drawing scene through the plotting library in a fresh
// process, so that the file tests see a whole run: start-up with vexil.ini
// in the current directory, one plot, its end (metafile, queue, command)
// and the outcome the library reports for it.
// Usage: vexil_scene <scene> [hardcopy]
#include "vexil.h"

#include <cstdio>
#include <cstring>

struct Scene {
    const char *name;
    int16_t mode;
    void (*draw)(void);
};

static void draw_nothing(void) {}

static void draw_example(void)
{
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_plot(2.0f, 2.0f, VEXIL_DRAW);
}

static void draw_shift(void)
{
    vexil_plot(2.0f, 1.0f, -VEXIL_MOVE);
    vexil_plot(1.0f, 0.0f, VEXIL_DRAW);
}

static void draw_shift_reversed(void)
{
    vexil_window(10.0f, 0.0f, 0.0f, 8.0f);
    draw_shift();
}

static void draw_relative_shift(void)
{
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_plot(2.0f, 3.0f, -VEXIL_DRAW_RELATIVE);
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE_RELATIVE);
}

static void draw_colours(void)
{
    vexil_color(3);
    vexil_color(16);
    vexil_line_type(12);
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_fill_rect(0.0f, 0.0f, 1.0f, 1.0f, 4);
    vexil_line_type(-1);
    vexil_color(5);
}

static void draw_window_first(void)
{
    vexil_window(-5.0f, -4.0f, 5.0f, 4.0f);
    vexil_window(1.0f, 1.0f, 1.0f, 5.0f); // no width: ignored
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
}

static void draw_text(void)
{
    vexil_text(0.0f, 0.0f, 1.6f, "-", 0.0f, 1);
    vexil_text(1.0f, 2.0f, 1.0f, "- \xE9-", 90.0f, 4);
    vexil_text(5.0f, 4.0f, 1.0f, "--", 0.0f, -4);
}

// A colour changed between a move and a draw, then a new origin (-3) and
// draws from it, inside the page's frame: the drivers must all draw the
// same segments from the file this writes.
static void draw_colour_and_origin(void)
{
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    vexil_plot(10.0f, 0.0f, VEXIL_DRAW);
    vexil_plot(10.0f, 8.0f, VEXIL_DRAW);
    vexil_plot(0.0f, 8.0f, VEXIL_DRAW);
    vexil_plot(0.0f, 0.0f, VEXIL_DRAW);
    vexil_plot(1.0f, 1.0f, VEXIL_MOVE);
    vexil_color(4);
    vexil_plot(4.0f, 3.0f, VEXIL_DRAW);
    vexil_plot(6.0f, 3.0f, VEXIL_DRAW);
    vexil_plot(5.0f, 4.0f, -VEXIL_MOVE);
    vexil_plot(1.0f, 1.0f, VEXIL_DRAW);
    vexil_line_type(3);
    vexil_plot(2.0f, 3.0f, VEXIL_DRAW);
}

// More records than one buffer of the metafile holds: 2000 draws of 10
// bytes, so a write fails at a record, not only at the end.
static void draw_long(void)
{
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    for (int step = 1; step <= 2000; step++)
        vexil_plot(static_cast<float>(step % 10), static_cast<float>(step % 8), VEXIL_DRAW);
}

// Holds the plot open between two records until a key arrives on standard
// input, so a test can run another plot meanwhile. Returns the key.
static int16_t hold_plot_open(void)
{
    vexil_plot(5.0f, 5.0f, VEXIL_MOVE);
    printf("\nplot open\n");
    fflush(stdout);
    return get_extended_key();
}

static void draw_paused(void)
{
    hold_plot_open();
    vexil_plot(6.0f, 7.0f, VEXIL_DRAW);
}

// The draw's y is the code of the key that ended the pause, so plots held
// and released together differ in content.
static void draw_paused_keyed(void)
{
    int16_t key = hold_plot_open();
    vexil_plot(6.0f, static_cast<float>(key), VEXIL_DRAW);
}

static const Scene scenes[] = {
    {"example", 3, draw_example},
    {"empty", 3, draw_nothing},
    {"shift", 3, draw_shift},
    {"shift_reversed", 3, draw_shift_reversed},
    {"relative_shift", 3, draw_relative_shift},
    {"colours", 3, draw_colours},
    {"window_first", 3, draw_window_first},
    {"text", 3, draw_text},
    {"colour_and_origin", 3, draw_colour_and_origin},
    {"long", 3, draw_long},
    {"ask", 0, draw_example},
    {"screen_and_file", 2, draw_example},
    {"paused", 3, draw_paused},
    {"paused_keyed", 3, draw_paused_keyed},
};

// Checks the calls that are refused in the wrong state; prints one line.
static int run_state_checks(void)
{
    int before = vexil_begin(3);
    int first = vexil_init("vexil.ini");
    int second = vexil_init("vexil.ini");
    int begun = vexil_begin(3);
    int again = vexil_begin(3);
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    int after = vexil_begin(3);
    vexil_plot(0.0f, 0.0f, -VEXIL_END_PLOT);
    printf("\nstates %d %d %d %d %d %d\n", before, first, second, begun, again, after);
    return 0;
}

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    if (strcmp(argv[1], "states") == 0)
        return run_state_checks();
    for (const Scene &scene : scenes) {
        if (strcmp(argv[1], scene.name) != 0)
            continue;
        if (vexil_init("vexil.ini") == 0)
            return 2;
        if (argc > 2 && strcmp(argv[2], "hardcopy") == 0)
            vexil_set_hardcopy(1);
        if (vexil_begin(scene.mode) == 0)
            return 1;
        scene.draw();
        vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
        printf("\nscene done, outcome %d\n", vexil_plot_outcome());
        return 0;
    }
    return 2;
}
