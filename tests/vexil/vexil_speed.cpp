// A benchmark run by hand (see bench_vexil_repaint.py): draws a scene of many
// strokes in plot mode 1 and reports how long the drawing calls, the first
// repaint (the first wait, which serves the window's exposure and idles one
// pass, until the server is done) and a later repaint take. Not a CI test:
// the times depend on the machine.
// Usage: vexil_speed <walk|drum|long|zoomed|pieces|shapes>[_dashed|_dotted] <strokes>
#include "vexil.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A seismogram: one polyline of short random-walk strokes across the window.
static void draw_walk(long strokes)
{
    double y = 4.0;
    vexil_plot(0.0f, static_cast<float>(y), VEXIL_MOVE);
    for (long i = 1; i <= strokes; i++) {
        y += (rand() % 2001 - 1000) / 4000.0;
        if (y < 0.5 || y > 7.5)
            y = 4.0;
        vexil_plot(static_cast<float>(10.0 * i / strokes), static_cast<float>(y), VEXIL_DRAW);
    }
}

// A drum plot: short traces, each begun with a move.
static void draw_drum(long strokes)
{
    constexpr long STROKES_PER_TRACE = 400;
    for (long i = 0; i < strokes; i++) {
        long trace = i / STROKES_PER_TRACE, sample = i % STROKES_PER_TRACE;
        float x = static_cast<float>(10.0 * sample / STROKES_PER_TRACE);
        float y = static_cast<float>(0.5 + (trace % 70) * 0.1 + (rand() % 100) / 2000.0);
        if (sample == 0)
            vexil_plot(x, y, VEXIL_MOVE);
        vexil_plot(x + 10.0f / STROKES_PER_TRACE, y, VEXIL_DRAW);
    }
}

// Long lines from one side of the window to the other, back and forth.
static void draw_long(long strokes)
{
    vexil_plot(0.0f, 0.0f, VEXIL_MOVE);
    for (long i = 1; i <= strokes; i++) {
        float y = static_cast<float>(rand() % 8000) / 1000.0f;
        vexil_plot(i % 2 == 0 ? 0.0f : 10.0f, y, VEXIL_DRAW);
    }
}

// A seismogram zoomed in: most strokes reach far past the window's edges.
static void draw_zoomed(long strokes)
{
    vexil_plot(0.0f, 4.0f, VEXIL_MOVE);
    for (long i = 1; i <= strokes; i++) {
        float y = 4.0f + static_cast<float>(rand() % 2001 - 1000) * (i % 3 == 0 ? 1.0f : 0.05f);
        vexil_plot(static_cast<float>(10.0 * i / strokes), y, VEXIL_DRAW);
    }
}

// Separate strokes, each begun with a move (hatching, symbols).
static void draw_pieces(long strokes)
{
    for (long i = 0; i < strokes; i++) {
        float x = static_cast<float>(rand() % 10000) / 1000.0f;
        float y = static_cast<float>(rand() % 8000) / 1000.0f;
        vexil_plot(x, y, VEXIL_MOVE);
        vexil_plot(x + 0.05f, y + 0.03f, VEXIL_DRAW);
    }
}

// Small shapes of four strokes each, like the letters of text.
static void draw_shapes(long strokes)
{
    for (long i = 0; i < strokes; i += 4) {
        float x = static_cast<float>(rand() % 10000) / 1000.0f;
        float y = static_cast<float>(rand() % 8000) / 1000.0f;
        vexil_plot(x, y, VEXIL_MOVE);
        vexil_plot(x + 0.05f, y + 0.1f, VEXIL_DRAW);
        vexil_plot(x + 0.1f, y, VEXIL_DRAW);
        vexil_plot(x + 0.02f, y + 0.05f, VEXIL_DRAW);
        vexil_plot(x + 0.08f, y + 0.05f, VEXIL_DRAW);
    }
}

int main(int argc, char **argv)
{
    if (argc < 3 || vexil_init("") == 0)
        return 2;
    const char *scene = argv[1];
    long strokes = atol(argv[2]);
    vexil_set_title("Vexil Speed");
    if (vexil_begin(1) == 0)
        return 2;
    srand(7);
    using clock = std::chrono::steady_clock;
    auto start = clock::now();
    vexil_color(1);
    if (strstr(scene, "dashed") != nullptr)
        vexil_line_type(1);
    else if (strstr(scene, "dotted") != nullptr)
        vexil_line_type(7);
    if (strncmp(scene, "walk", 4) == 0)
        draw_walk(strokes);
    else if (strncmp(scene, "drum", 4) == 0)
        draw_drum(strokes);
    else if (strncmp(scene, "long", 4) == 0)
        draw_long(strokes);
    else if (strncmp(scene, "pieces", 6) == 0)
        draw_pieces(strokes);
    else if (strncmp(scene, "shapes", 6) == 0)
        draw_shapes(strokes);
    else if (strncmp(scene, "zoomed", 6) == 0)
        draw_zoomed(strokes);
    else
        return 2;
    auto drawn = clock::now();
    // The first wait serves the window's exposure; the refresh behind it
    // waits for the server (and replays once more).
    vexil_wait_event(0);
    vexil_refresh();
    auto first = clock::now();
    vexil_refresh();
    auto later = clock::now();
    auto seconds = [](clock::duration d) { return std::chrono::duration<double>(d).count(); };
    printf("%s %ld strokes: draw %.3f s, first repaint %.3f s, later repaint %.3f s\n", scene,
           strokes, seconds(drawn - start), seconds(first - drawn) - seconds(later - first),
           seconds(later - first));
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
    return 0;
}
