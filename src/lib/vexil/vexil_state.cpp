// The state record, the colour and line-type tables, the display scales and
// the small setters and device queries that only read or write the record.
#include "vexil.h"
#include "vexil_state.h"

#include <cstring>

VexilState vexil_state;
int32_t vexil_window_closed = 0;
double vexil_degrees_to_radians = 0.0;

// RGB of colour indexes 0 to 15, as 0x00BBGGRR.
static const uint32_t colour_table[16] = {
    0xFFFFFF, // 0 white
    0xFF0000, // 1 blue
    0x00FF00, // 2 green
    0xFFFF00, // 3 cyan
    0x0000FF, // 4 red
    0xFF00FF, // 5 magenta
    0x13458B, // 6 brown
    0x000000, // 7 black
    0x808080, // 8 grey
    0xE6D8AD, // 9 light blue
    0x98FF98, // 10 pale green
    0xCDCDA0, // 11 light cyan
    0xC1B6FF, // 12 pink
    0xCDA0CD, // 13 light magenta
    0x00FFFF, // 14 yellow
    0xBFBFBF, // 15 light grey
};

// Pen styles of line types 0 to 9.
static const int32_t pen_style_table[10] = {
    VEXIL_PEN_SOLID,                                            // 0
    VEXIL_PEN_DASH, VEXIL_PEN_DASH_DOT, VEXIL_PEN_DASH_DOT_DOT, // 1-3
    VEXIL_PEN_DASH, VEXIL_PEN_DASH_DOT, VEXIL_PEN_DASH_DOT_DOT, // 4-6
    VEXIL_PEN_DOT,                                              // 7
    VEXIL_PEN_DASH, VEXIL_PEN_DASH_DOT,                         // 8-9
};

uint32_t vexil_color_ref(int16_t index)
{
    if (index < 1 || index > 15)
        return colour_table[0];
    return colour_table[index];
}

int32_t vexil_pen_style_of(int16_t line_type)
{
    if (line_type < 0 || line_type > 9)
        return VEXIL_PEN_SOLID;
    return pen_style_table[line_type];
}

void vexil_compute_scales(void)
{
    VexilState &s = vexil_state;
    if (vexil_rotated_display()) {
        s.scale_x = s.max_y / (s.xmax - s.xmin);
        s.scale_y = s.max_x / (s.ymax - s.ymin);
    } else {
        s.scale_x = s.max_x / (s.xmax - s.xmin);
        s.scale_y = s.max_y / (s.ymax - s.ymin);
    }
}

void vexil_set_hardcopy(int16_t flag)
{
    vexil_state.hardcopy_flag = flag != 0 ? 1 : 0;
}

void vexil_set_title(const char *title)
{
    if (title == nullptr)
        title = "";
    size_t length = strnlen(title, VEXIL_TITLE_SIZE - 1);
    memcpy(vexil_state.window_title, title, length);
    vexil_state.window_title[length] = '\0';
}

int16_t vexil_max_x(void)
{
    return static_cast<int16_t>(vexil_state.max_x);
}

int16_t vexil_max_y(void)
{
    return static_cast<int16_t>(vexil_state.max_y);
}

int16_t vexil_color_count(void)
{
    return 16;
}

int16_t vexil_video_mode(void)
{
    return 18;
}

void vexil_set_rotated(void)
{
    vexil_state.rotated_flag = 1;
}
