// The library's module-level state record and the small tables and helpers
// that every Vexil source shares (colours, pen styles, display scales).
// Private to the library: programs include vexil.h only.
#pragma once
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Path, command and directory fields; a value that does not fit is refused,
// never cut.
constexpr size_t VEXIL_PATH_SIZE = 4096;
constexpr size_t VEXIL_TITLE_SIZE = 128;

enum : int16_t {
    VEXIL_NOT_INITIALISED = 0,
    VEXIL_READY = -1,
    VEXIL_PLOT_OPEN = 1,
};

// Value of the plot mode and the colour index before the first plot.
constexpr int16_t VEXIL_UNSET = -32767;

// Pen styles of the replay (the system pen styles of the line types).
enum : int32_t {
    VEXIL_PEN_SOLID = 0,
    VEXIL_PEN_DASH = 1,
    VEXIL_PEN_DOT = 2,
    VEXIL_PEN_DASH_DOT = 3,
    VEXIL_PEN_DASH_DOT_DOT = 4,
};

struct VexilState {
    int16_t plot_state;
    int16_t plot_mode;
    int16_t hardcopy_flag;
    int16_t prompt_flag;
    int32_t rotated_flag;
    int32_t max_x, max_y;          // client width - 1, height - 1
    int32_t pen_style;
    uint32_t pen_colour;           // 0x00BBGGRR
    char window_title[VEXIL_TITLE_SIZE];
    int32_t event_x, event_y;      // client point of the last mouse event
    int32_t event_code;            // the one pending window event, 0 none
    unsigned char *display_list;   // packed paint records, ends with tag 0
    int32_t display_list_length;   // bytes in use, end tag included
    int32_t display_list_capacity; // bytes allocated
    char temp_dir[VEXIL_PATH_SIZE];
    char plot_queue[VEXIL_PATH_SIZE];
    char hardcopy_command[VEXIL_PATH_SIZE];
    FILE *metafile;
    char temp_path[VEXIL_PATH_SIZE];
    char queue_path[VEXIL_PATH_SIZE];
    int32_t queue_number;
    int64_t queue_total;
    double current_x, current_y;
    double scale_x, scale_y;       // pixels per world unit
    double xmin, ymin, xmax, ymax; // world window
    int16_t window_pending;
    int16_t colour_index;
    int16_t colour_pending;
    int16_t line_type;
    int16_t line_type_pending;
    int16_t file_plot;             // the open plot was begun in plot mode 2 or 3
    int16_t window_failed;         // the open plot's window could not be opened
    int16_t plot_outcome;          // vexil_plot_outcome of the last ended plot
};

extern VexilState vexil_state;

// Set when the plot window is destroyed (or could not be opened), cleared
// when one opens: the waiting calls then return 0 at once.
extern int32_t vexil_window_closed;

// pi / 180, worked out by vexil_init.
extern double vexil_degrees_to_radians;

// Pen style of a line type 0-9.
int32_t vexil_pen_style_of(int16_t line_type);

// True when the display is rotated. The copy of the library that the test
// harness links has no rotated display.
inline bool vexil_rotated_display(void)
{
#ifdef VEXIL_CHARACTER_EVENTS_ONLY
    return false;
#else
    return vexil_state.rotated_flag != 0;
#endif
}

// A float of a double, with values beyond the float range taken as infinite
// rather than converted out of range (which would be undefined).
inline float vexil_to_float(double value)
{
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

// Recomputes the display scales from the world window and the client size.
void vexil_compute_scales(void);
