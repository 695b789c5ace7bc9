// PostScript writer of NIVARO: prolog with the page transformation, dash
// arrays per line type, paths of at most 100 operators that restart at their
// last point, five vectors to a line, and the epilogue.
#include "ps_output.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

#include "plotdriver.h"
#include "wall_clock.h"

// A path is stroked and restarted once it holds this many operators.
static constexpr int MAX_PATH_OPERATORS = 100;
static constexpr int VECTORS_PER_LINE = 5;

static int segment_count;      // operators in the open path; 0: no open path
static long vector_count;      // vectors written, path restarts included
static float last_x, last_y;   // page inches of the last vector written
static bool width_line_open;   // the setlinewidth line still lacks its line break

// A dash unit beyond every page, for a window too wide to give a finite one.
static constexpr float UNBOUNDED_DASH_UNIT = 32767.0f;

// The local date and time as 24 characters: "Sun Dec 03 17:02:08 2026".
static std::string creation_date(void)
{
    static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    WallClockReading now;
    platform_read_wall_clock(&now);
    time_t local_seconds = static_cast<time_t>(now.utc_seconds + now.gmt_offset_seconds);
    tm local{};
    gmtime_r(&local_seconds, &local);
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d",
                  weekdays[local.tm_wday % 7], months[local.tm_mon % 12], local.tm_mday,
                  local.tm_hour, local.tm_min, local.tm_sec, local.tm_year + 1900);
    return text;
}

// The input path for the %%Title comment: a control character would end or
// break the comment line, so each becomes '?'.
static std::string title_text(const std::string &path)
{
    std::string title = path;
    for (char &c : title) {
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = '?';
    }
    return title;
}

static void write_prolog(void)
{
    driver_printf(
        "%%!PS-Adobe-2.0\n%%%%Creator: Nivaro - Win32 Version %s\n%%%%Title: %s\n"
        "%%%%CreationDate: %s\n%%%%Pages: 1\n%%%%BoundingBox: 0 0 612 792\n"
        "%%%%EndComments\n\n/m /moveto load def\n/l /lineto load def\n"
        "/n /newpath load def\n/s /stroke load def\n/d /setdash load def\n"
        "%%%%EndProlog\n\n%%%%Page: one 1\ngsave\n16 756 translate\n-90 rotate\n"
        "72 72 scale\n%.3lf setlinewidth",
        driver_program->version, title_text(driver_options.input_path).c_str(),
        creation_date().c_str(), driver_options.line_width);
    width_line_open = true;
}

// Ends the setlinewidth line when a record other than a line type comes
// first, so that line never runs into the next operator.
static void close_width_line(void)
{
    if (width_line_open)
        driver_printf("\n");
    width_line_open = false;
}

// A page coordinate fit for the output text: never "nan" or "inf".
static float page_value(float value)
{
    return static_cast<float>(finite_device_value(value));
}

void ps_set_line_type(int line_type)
{
    float unit = std::fabs(plot_window.xmax - plot_window.xmin) * 0.0013333333f;
    if (!std::isfinite(unit))
        unit = UNBOUNDED_DASH_UNIT;
    if (segment_count != 0) {
        driver_printf("s\n");
        segment_count = 0;
    } else {
        driver_printf("\n");
    }
    width_line_open = false;
    if (line_type == 0) {
        driver_printf("[] 0 d n\n");
        return;
    }
    if (line_type < 0 || line_type <= 3)
        driver_printf("[%.3f ", static_cast<double>((15 - 2 * line_type) * unit));
    else
        driver_printf("[%.3f %.3f %.3f ", static_cast<double>(4 * unit),
                      static_cast<double>(2 * unit),
                      static_cast<double>((17 - 2 * line_type) * unit));
    int pairs = line_type < 0 ? 0 : line_type % 4;
    for (int pair = 0; pair < pairs; pair++)
        driver_printf("%.3f %.3f ", static_cast<double>(unit), static_cast<double>(unit));
    driver_printf("%.3f] 0 d n\n", static_cast<double>(unit));
}

// Counts one vector and ends the output line after every fifth.
static void count_vector(void)
{
    vector_count++;
    if (vector_count % VECTORS_PER_LINE == 0)
        driver_printf("\n");
}

void ps_plot_vector(float x, float y, int16_t tag)
{
    bool draw = resolve_pen_point(tag, &x, &y);
    close_width_line();
    if (segment_count >= MAX_PATH_OPERATORS) {
        driver_printf("s n %.3f %.3f m ", static_cast<double>(last_x),
                      static_cast<double>(last_y));
        segment_count = 1;
        count_vector();
    } else if (draw && segment_count == 0) {
        // A draw that opens a path starts from the last point, so the path
        // has a current point and the line is not lost.
        driver_printf("%.3f %.3f m ", static_cast<double>(last_x), static_cast<double>(last_y));
        segment_count = 1;
    }
    last_x = page_value((x - plot_window.xmin) * plot_window.x_scale);
    last_y = page_value((y - plot_window.ymin) * plot_window.y_scale);
    driver_printf("%.3f %.3f %c ", static_cast<double>(last_x), static_cast<double>(last_y),
                  draw ? 'l' : 'm');
    segment_count++;
    count_vector();
    finish_pen_point(tag, x, y);
}

int ps_convert(void)
{
    reset_plot_window();
    segment_count = 0;
    vector_count = 0;
    last_x = 0.0f;
    last_y = 0.0f;
    write_prolog();
    driver_report_progress();

    VxgRecord record;
    for (;;) {
        switch (driver_read_record(&record)) {
        case VXG_RECORD_END:
            close_width_line();
            driver_printf("%s", "s\ngrestore\nshowpage\n");
            driver_flush();
            driver_report_vector_count(vector_count);
            return 0;
        case VXG_RECORD_PEN:
            ps_plot_vector(record.x, record.y, record.tag);
            break;
        case VXG_RECORD_WINDOW:
            set_plot_window(record.window[0], record.window[1], record.window[2],
                            record.window[3]);
            break;
        case VXG_RECORD_COLOUR:
            break;   // every line is drawn in black
        case VXG_RECORD_LINE_TYPE:
            ps_set_line_type(record.value > 7 ? 7 : record.value);
            break;
        }
    }
}
