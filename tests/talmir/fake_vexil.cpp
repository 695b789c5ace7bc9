// The plotting library's public calls, recorded instead of drawn.
#include "fake_vexil.h"

#include "map_geometry.h"
#include "map_settings.h"
#include "vexil.h"

// Every recorded call in the order made; each test reads it and clears it between its cases.
std::vector<FakeVexilCall> fake_vexil_calls;

// Height and angle start at zero; only text calls fill them in afterwards.
static void record(const char *what, float x, float y, int value, const std::string &text = "")
{
    fake_vexil_calls.push_back(FakeVexilCall{what, x, y, value, 0.0f, 0.0f, text});
}

int16_t vexil_init(const char *) { return 1; }
int16_t vexil_begin(int16_t mode) { record("begin", 0, 0, mode); return 1; }
// Unknown pen codes are kept as "plot", with the code in value, so tests can still see them.
void vexil_plot(float x, float y, int16_t code)
{
    if (code == VEXIL_MOVE)
        record("move", x, y, code);
    else if (code == VEXIL_DRAW)
        record("draw", x, y, code);
    else if (code == VEXIL_END_PLOT)
        record("end", x, y, code);
    else
        record("plot", x, y, code);
}
void vexil_color(int16_t index) { record("color", 0, 0, index); }
void vexil_line_type(int16_t type) { record("line", 0, 0, type); }
// Only the first corner is kept.
void vexil_window(float xmin, float ymin, float, float) { record("window", xmin, ymin, 0); }
void vexil_fill_rect(float x1, float y1, float, float, int16_t colour) { record("fill", x1, y1, colour); }
void vexil_set_hardcopy(int16_t) {}
int16_t vexil_plot_outcome(void) { return 1; }
void vexil_set_title(const char *) {}
int16_t vexil_wait_event(int16_t) { return 0; }
void vexil_refresh(void) {}
void vexil_clear(void) { record("clear", 0, 0, 0); }
// A negative n is stored as given, but the text keeps the absolute count: n = -3 records the first
// three characters and value -3.
void vexil_text(float x, float y, float height, const char *text, float angle, int32_t n)
{
    std::string shown = n < 0 ? std::string(text, static_cast<size_t>(-n))
                              : std::string(text, static_cast<size_t>(n));
    record("text", x, y, n, shown);
    // The record just pushed by the line above.
    fake_vexil_calls.back().height = height;
    fake_vexil_calls.back().angle = angle;
}

void set_map(double lat0, double lon0, double extent)
{
    set_default_map_settings();
    map_settings.origin_lat = lat0;
    map_settings.origin_lon = lon0;
    map_settings.extent = extent;
    setup_map_geometry();
    // Cleared last, so anything recorded during set-up is dropped and each case starts with no
    // calls.
    fake_vexil_calls.clear();
}
