// HPGL and HPGL/2 writer of MIRTANO: start sequence with the user-defined
// line patterns and pen width, one PU/PD per pen record (turned by 90 degrees
// under /R), pens from colours re-sent every 201 vectors, and the end.
#include "hpgl_output.h"


#include "plotdriver.h"

// Under /R the plot x is mirrored against this value, so plot x 0 becomes 10160 and plot x 10160
// becomes 0.
static constexpr float ROTATED_X_ORIGIN = 10160.0f;   // plotter y of plot x = 0 when turned
// The counter is checked before each vector and incremented after it, so the 202nd vector is
// preceded by a fresh SP and the pen is re-sent every 201 vectors.
static constexpr int VECTORS_BETWEEN_PEN_SELECTS = 200;
static constexpr long VECTORS_PER_LINE = 10;

// User-defined line patterns 1 to 7, in percent of the pattern length.
static const char *const LINE_PATTERNS[] = {
    "UL1,6.25,6.25,6.25,6.25,75;",
    "UL2,6.25,6.25,6.25,6.25,6.25,6.25,62.5",
    "UL3,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,50.0",
    "UL4,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,37.5",
    "UL5,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,25.0",
    "UL6,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,12.5",
    "UL7,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25",
};

// State shared by the functions below; hpgl_convert resets all three at the start of each run.
static int16_t current_pen;
static int vectors_since_pen;
static long vector_count;

void hpgl_set_line_type(int line_type)
{
    // Only types 1 to 7 have a user pattern from the start sequence; any other value, such as 0 or
    // a negative one, gives the solid line.
    if (line_type >= 1 && line_type <= 7)
        driver_printf("LT%d,4,1;", line_type);
    else
        driver_printf("LT;");
}

void hpgl_select_pen(int colour)
{
    // The remainder keeps the colour's sign: colour 10 gives pen 2, colour -9 gives pen -1.
    int pen = colour % 8;
    // Under HPGL/2 only the remembered pen changes here; it reaches the output with the periodic
    // re-selection.
    if (!driver_options.hpgl2)
        driver_printf("SP%d;", pen);
    current_pen = static_cast<int16_t>(pen);
}

void hpgl_plot_vector(float x, float y, int16_t tag)
{
    // The returned flag chooses PD (draw) or PU (move), and x and y may be changed through the
    // pointers before scaling.
    bool draw = resolve_pen_point(tag, &x, &y);
    // Non-finite values never reach the output as "nan" or "inf".
    float plotter_x = static_cast<float>(
        finite_device_value((x - plot_window.xmin) * plot_window.x_scale));
    float plotter_y = static_cast<float>(
        finite_device_value((y - plot_window.ymin) * plot_window.y_scale));
    if (vectors_since_pen > VECTORS_BETWEEN_PEN_SELECTS) {
        driver_printf("SP%d;", current_pen);
        vectors_since_pen = 0;
    }
    // Turning swaps the axes: plotter x takes plot y, and plotter y takes 10160 minus plot x.
    if (driver_options.rotate)
        driver_printf("P%c%.1f,%.1f;", draw ? 'D' : 'U', static_cast<double>(plotter_y),
                      static_cast<double>(ROTATED_X_ORIGIN - plotter_x));
    else
        driver_printf("P%c%.1f,%.1f;", draw ? 'D' : 'U', static_cast<double>(plotter_x),
                      static_cast<double>(plotter_y));
    vectors_since_pen++;
    finish_pen_point(tag, x, y);
}

static void write_start(void)
{
    // HPGL/2 output is framed by PCL: a reset, then a switch into HPGL/2.
    if (driver_options.hpgl2)
        driver_printf("\x1b" "E" "\x1b%%0B");
    driver_printf("IN;LT;SP1;PA;PU0,0;");
    for (const char *pattern : LINE_PATTERNS)
        driver_printf("%s", pattern);
    driver_printf("PT%.3f;PW%.3f;", static_cast<double>(driver_options.pen_width),
                  static_cast<double>(driver_options.pen_width));
}

int hpgl_convert(void)
{
    reset_plot_window();
    current_pen = 0;
    vectors_since_pen = 0;
    vector_count = 0;
    write_start();
    driver_report_progress();

    VxgRecord record;
    for (;;) {
        switch (driver_read_record(&record)) {
        case VXG_RECORD_END:
            if (driver_options.hpgl2)
                driver_printf("\x1b%%0A" "\x1b" "E");
            else
                driver_printf("PU0,0;SP0;");
            driver_flush();
            driver_report_vector_count(vector_count);
            return 0;
        case VXG_RECORD_PEN:
            hpgl_plot_vector(record.x, record.y, record.tag);
            vector_count++;
            break;
        case VXG_RECORD_WINDOW:
            set_plot_window(record.window[0], record.window[1], record.window[2],
                            record.window[3]);
            break;
        case VXG_RECORD_COLOUR:
            hpgl_select_pen(record.value);
            break;
        case VXG_RECORD_LINE_TYPE:
            hpgl_set_line_type(record.value > 7 ? 7 : record.value);
            break;
        }
        // Checked after every record, not only pen records, so while vector_count is a multiple of
        // 10 (0 included) each window, colour or line-type record also writes a newline.
        if (vector_count % VECTORS_PER_LINE == 0)
            driver_printf("\n");
    }
}
