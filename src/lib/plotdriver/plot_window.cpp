// The window rules of the record loop: the window and its scales, relative
// pen records taken from the last absolute point, and the new origin that a
// negative tag makes of the point it reaches.
#include "plotdriver.h"

#include <cmath>

PlotWindow plot_window;

// Device units per plot unit; a window of zero width gives 0, not infinity.
static float scale_for(float extent, float low, float high)
{
    float width = std::fabs(high - low);
    return width > 0.0f ? extent / width : 0.0f;
}

void set_plot_window(float xmin, float ymin, float xmax, float ymax)
{
    plot_window.xmin = xmin;
    plot_window.ymin = ymin;
    plot_window.xmax = xmax;
    plot_window.ymax = ymax;
    plot_window.x_scale = scale_for(driver_program->x_extent, xmin, xmax);
    plot_window.y_scale = scale_for(driver_program->y_extent, ymin, ymax);
}

void reset_plot_window(void)
{
    set_plot_window(0.0f, 0.0f, 10.0f, 8.0f);
    plot_window.base_x = 0.0f;
    plot_window.base_y = 0.0f;
}

bool resolve_pen_point(int16_t tag, float *x, float *y)
{
    int32_t kind = tag < 0 ? -static_cast<int32_t>(tag) : tag;
    if (kind == VXG_DRAW_RELATIVE || kind == VXG_MOVE_RELATIVE) {
        *x = plot_window.base_x + *x;
        *y = plot_window.base_y + *y;
    }
    return kind == VXG_DRAW || kind == VXG_DRAW_RELATIVE;
}

void finish_pen_point(int16_t tag, float x, float y)
{
    if (tag >= 0) {
        plot_window.base_x = x;
        plot_window.base_y = y;
        return;
    }
    // The window moves by the point in every orientation: only then does
    // the point reached stay where it was drawn (a reversed window moved the
    // other way would put the new origin outside it), as the plotting
    // library moves its own window.
    plot_window.xmin -= x;
    plot_window.xmax -= x;
    plot_window.ymin -= y;
    plot_window.ymax -= y;
    plot_window.base_x = 0.0f;
    plot_window.base_y = 0.0f;
}
