// Beginning and ending plots and the drawing calls: pen moves and draws,
// colour, line type, world window and filled rectangles. Each call feeds the
// display list (plot modes 1, 2) and the metafile (plot modes 2, 3).
#include "vexil.h"
#include "vexil_display_list.h"
#include "vexil_metafile.h"
#include "vexil_state.h"
#include "vexil_window.h"

#include "keys.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Asks for the plot mode: "2" and "3" choose those modes, any other key 1.
static int16_t ask_plot_mode(void)
{
    printf("\nChoose a plotting mode:\n");
    printf("   1) Display plot on screen only. (default)\n");
    printf("   2) Display and save plot to disk.\n");
    printf("   3) Save plot to disk only, no display.\n");
    printf("Plot mode? -> ");
    int key = platform_read_key_echo();
    if (key == '2')
        return 2;
    if (key == '3') {
        printf("\n");
        return 3;
    }
    return 1;
}

int16_t vexil_begin(int16_t mode)
{
    VexilState &s = vexil_state;
    if (s.plot_state != VEXIL_READY)
        return 0;
    if (mode < 1 || mode > 3)
        mode = ask_plot_mode();
    s.plot_mode = mode;
    s.file_plot = (mode == 2 || mode == 3) ? 1 : 0;
    s.window_failed = 0;
    if (mode == 2 || mode == 3)
        vexil_open_temp_file(); // on failure the first record lowers the plot to mode 1

    s.plot_state = VEXIL_PLOT_OPEN;
    vexil_color(7);
    vexil_line_type(0);
    vexil_window(0.0f, 0.0f, 10.0f, 8.0f);

    if (!vexil_display_list_create()) {
        printf("ERROR: Not enough memory!\n");
        // No plot after all: drawing calls that follow do nothing.
        if (s.metafile != nullptr) {
            fclose(s.metafile);
            s.metafile = nullptr;
            remove(s.temp_path);
        }
        s.plot_state = VEXIL_READY;
        return 0;
    }

    if (mode == 3) {
        vexil_window_closed = 1; // no window: the waiting calls return at once
    } else if (!vexil_open_window()) {
        s.window_failed = 1;
        if (mode == 2)
            s.plot_mode = 3;
    }
    return 1;
}

// Ends the open plot: window and display list go; a plot written to a file
// is finished (after the save question when PROMPTBEFORESAVING is set).
static void end_plot(void)
{
    VexilState &s = vexil_state;
    if (s.plot_mode == 1 || s.plot_mode == 2) {
        vexil_destroy_window();
        vexil_display_list_free();
    }
    s.plot_state = VEXIL_READY;
    // A plot begun for a file that lost its metafile on the way (now mode 1)
    // has failed; vexil_finish_file sets the outcome of the others.
    s.plot_outcome = s.file_plot ? 0 : 1;
    if (s.plot_mode == 2 || s.plot_mode == 3) {
        int16_t save = 1;
        if (s.prompt_flag) {
            printf("\n%s the current plot? (Y/n)", s.hardcopy_flag ? "Hardcopy" : "Save");
            int key = platform_read_key();
            printf("\n");
            save = (key == 13 || key == 'Y' || key == 'y') ? 1 : 0;
        }
        vexil_finish_file(save);
    }
    // A plot meant for the screen that never showed has failed, whatever
    // became of its file.
    if (s.window_failed)
        s.plot_outcome = 0;
}

// Makes the point (x, y) the new origin: the world window moves by it.
static void shift_origin(double x, double y)
{
    VexilState &s = vexil_state;
    s.xmin -= x;
    s.xmax -= x;
    s.ymin -= y;
    s.ymax -= y;
    if (s.plot_mode == 1 || s.plot_mode == 2)
        vexil_compute_scales();
    s.current_x = 0.0;
    s.current_y = 0.0;
    s.window_pending = 1;
}

void vexil_plot(float x, float y, int16_t code)
{
    VexilState &s = vexil_state;
    if (s.plot_state != VEXIL_PLOT_OPEN)
        return;
    bool pen_change = vexil_write_pending();

    int magnitude = abs(code);
    double new_x, new_y;
    if (magnitude == VEXIL_DRAW || magnitude == VEXIL_MOVE) {
        new_x = x;
        new_y = y;
    } else if (magnitude == VEXIL_DRAW_RELATIVE || magnitude == VEXIL_MOVE_RELATIVE) {
        new_x = s.current_x + x;
        new_y = s.current_y + y;
    } else if (magnitude == VEXIL_END_PLOT) {
        end_plot();
        return;
    } else {
        return; // not a pen code
    }
    s.current_x = new_x;
    s.current_y = new_y;

    if (s.plot_mode == 1 || s.plot_mode == 2) {
        if (pen_change && !vexil_display_list_pen(s.pen_style, s.pen_colour))
            return;
        int32_t tag = (magnitude == VEXIL_DRAW || magnitude == VEXIL_DRAW_RELATIVE)
                          ? PAINT_DRAW
                          : PAINT_MOVE;
        if (!vexil_display_list_point(tag, vexil_to_float(new_x - s.xmin), vexil_to_float(new_y - s.ymin)))
            return;
    }
    vexil_write_plot_record(code, x, y);
    if (code < 0)
        shift_origin(new_x, new_y);
}

void vexil_color(int16_t index)
{
    VexilState &s = vexil_state;
    if (s.plot_state != VEXIL_PLOT_OPEN)
        return;
    s.colour_index = index;
    s.pen_colour = vexil_color_ref(index);
    s.colour_pending = 1;
}

void vexil_line_type(int16_t type)
{
    VexilState &s = vexil_state;
    if (s.plot_state != VEXIL_PLOT_OPEN)
        return;
    if (type > 9)
        type = 9;
    if (type < 0)
        type = 0;
    if (s.plot_mode == 1 || s.plot_mode == 2)
        s.pen_style = vexil_pen_style_of(type);
    s.line_type = type;
    s.line_type_pending = 1;
}

void vexil_window(float xmin, float ymin, float xmax, float ymax)
{
    VexilState &s = vexil_state;
    if (s.plot_state == VEXIL_NOT_INITIALISED)
        return;
    // A window of no width or height, or with a non-finite edge, has no
    // mapping to pixels; it is ignored.
    if (!std::isfinite(xmin) || !std::isfinite(ymin) || !std::isfinite(xmax) ||
        !std::isfinite(ymax) || xmax == xmin || ymax == ymin)
        return;
    s.xmin = xmin;
    s.ymin = ymin;
    s.xmax = xmax;
    s.ymax = ymax;
    s.window_pending = 1;
}

void vexil_fill_rect(float x1, float y1, float x2, float y2, int16_t colour)
{
    VexilState &s = vexil_state;
    if (s.plot_state != VEXIL_PLOT_OPEN || (s.plot_mode != 1 && s.plot_mode != 2))
        return;
    vexil_display_list_fill(colour, vexil_to_float(x1 - s.xmin), vexil_to_float(y1 - s.ymin),
                            vexil_to_float(x2 - s.xmin), vexil_to_float(y2 - s.ymin));
}
