// The conversion of WENDRO: the input opened and its first record read, then
// the output created, header, prologue, the records as polylines, epilogue
// and the final header. Moves start polylines, draws
// extend them, window, colour and line-type records end them; a draw after
// them starts a new polyline at the point the pen stands on. Lines that leave
// the 16-bit logical range are clipped to it.
#include "wmf_convert.h"

#include <cmath>

#include "device_clip.h"
#include "paths.h"
#include "vxg_format.h"
#include "wmf_writer.h"

volatile sig_atomic_t interrupted;

static const char *input_label;   // names in messages
static double window_xmin, window_ymin, x_factor, y_factor;
static bool input_failed;         // a record could not be read or was not recognised

static constexpr double LOGICAL_WIDTH = 29999.0;
static constexpr double LOGICAL_HEIGHT = 23999.0;
static constexpr double LOGICAL_BOTTOM = 24000.0;
// What the 16-bit logical values can hold: x as it is, the rise as far as
// 24000 less it stays a 16-bit y.
static constexpr DeviceBox LOGICAL_RANGE = {INT16_MIN, LOGICAL_BOTTOM - INT16_MAX, INT16_MAX,
                                            LOGICAL_BOTTOM - INT16_MIN};

void wmf_set_plot_window(double xmin, double ymin, double xmax, double ymax)
{
    window_xmin = xmin;
    window_ymin = ymin;
    // A window of no width gives factor 0: the points land on its edge.
    double width = std::fabs(xmax - xmin);
    double height = std::fabs(ymax - ymin);
    x_factor = width > 0.0 ? LOGICAL_WIDTH / width : 0.0;
    y_factor = height > 0.0 ? LOGICAL_HEIGHT / height : 0.0;
}

LogicalPoint wmf_map_point(double x, double y)
{
    LogicalPoint point = {(x - window_xmin) * x_factor, (y - window_ymin) * y_factor};
    point.x = device_finite_value(point.x, LOGICAL_RANGE.x_low, LOGICAL_RANGE.x_high);
    point.rise = device_finite_value(point.rise, LOGICAL_RANGE.y_low, LOGICAL_RANGE.y_high);
    return point;
}

// Adds a point of the logical range to the open polyline (or begins one).
static int add_logical_point(LogicalPoint point, FILE *output)
{
    int16_t logical_x = clamp_to_int16(point.x);
    int16_t logical_y = clamp_to_int16(LOGICAL_BOTTOM - std::trunc(point.rise));
    return wmf_add_point(logical_x, logical_y, output);
}

// A move begins a polyline at the point; a point outside the logical range
// has no place in one, so the polyline that the next draw needs begins
// where that draw enters the range.
static int move_pen(LogicalPoint to, FILE *output)
{
    if (!device_point_fits(to.x, to.rise, LOGICAL_RANGE))
        return wmf_end_polyline(output);
    return wmf_begin_polyline(output) && add_logical_point(to, output);
}

// A draw extends the open polyline, or begins one where the pen stands. A
// line that leaves the logical range is clipped to it, so the part drawn
// stays on the line; where it leaves, its polyline ends.
static int draw_pen(LogicalPoint from, LogicalPoint to, FILE *output)
{
    LogicalPoint start = from, end = to;
    if (!clip_device_segment(&start.x, &start.rise, &end.x, &end.rise, LOGICAL_RANGE))
        return wmf_end_polyline(output);
    if (!wmf_writer.polyline_open &&
        (!wmf_begin_polyline(output) || !add_logical_point(start, output)))
        return 0;
    if (!add_logical_point(end, output))
        return 0;
    if (!device_point_fits(to.x, to.rise, LOGICAL_RANGE))
        return wmf_end_polyline(output);
    return 1;
}

// Reports a record that could not be read whole and returns -1. A file that
// ends before its end record is cut (a plot whose writing failed part-way),
// so it is reported as a read error too, without a system reason.
static int report_read_error(FILE *input)
{
    std::printf("ERROR: Read error on file: %s\n", input_label);
    std::fflush(stdout);
    if (std::ferror(input))
        std::perror("Reason");
    return -1;
}

int read_vxg_record(VxgRecordBuffer *record, FILE *input)
{
    unsigned char bytes[VXG_WINDOW_PAYLOAD];
    if (std::fread(bytes, 1, 2, input) != 2)
        return report_read_error(input);
    record->tag = vxg_load_int16(bytes);
    size_t payload;
    switch (record->tag) {
    case VXG_DRAW:
    case VXG_MOVE:
    case VXG_DRAW_RELATIVE:
    case VXG_MOVE_RELATIVE:
    case -VXG_DRAW:   // the negative pen codes end in a new origin
    case -VXG_MOVE:
    case -VXG_DRAW_RELATIVE:
    case -VXG_MOVE_RELATIVE:
        payload = VXG_PEN_PAYLOAD;
        break;
    case VXG_WINDOW:
        payload = VXG_WINDOW_PAYLOAD;
        break;
    case VXG_COLOUR:
    case VXG_LINE_TYPE:
        payload = VXG_VALUE_PAYLOAD;
        break;
    case VXG_END:
        return 0;
    default:
        std::printf("ERROR: Unrecognized Vexil tag: %d, in file: %s\n", record->tag,
                    input_label);
        return -1;
    }
    if (std::fread(bytes, 1, payload, input) != payload)
        return report_read_error(input);
    if (payload == VXG_VALUE_PAYLOAD) {
        record->value = vxg_load_int16(bytes);
    } else {
        for (size_t index = 0; index < payload / 4; index++)
            record->values[index] = vxg_load_float32(bytes + 4 * index);
    }
    return 1;
}

// Turns the records into polylines until the end record, a read error (the
// input ending before its end record included), an unrecognised tag or an
// interrupt (a read error and an unrecognised tag set input_failed). The
// first record is *first, already read with the result first_status. A draw
// always starts from the point the pen stands on, as the printer drivers
// draw it, so no segment is lost where a window, colour or line-type record
// has ended the polyline. A negative pen code makes the point reached the
// new origin, as in the printer drivers.
static int wmf_copy_records(FILE *input, FILE *output, const VxgRecordBuffer *first,
                            int first_status)
{
    wmf_set_plot_window(0.0, 0.0, 10.0, 8.0);
    double base_x = 0.0, base_y = 0.0;   // last absolute point, for relative records
    // The pen starts at the window's lower left corner, where the printer
    // drivers start it. It keeps its logical place when the window changes.
    LogicalPoint pen = {0.0, 0.0};
    VxgRecordBuffer record = *first;
    bool first_taken = false;
    int status;
    while (!interrupted) {
        status = first_taken ? read_vxg_record(&record, input) : first_status;
        first_taken = true;
        if (status == 0)
            break;
        if (status < 0) {
            input_failed = true;
            break;
        }
        switch (record.tag) {
        case VXG_MOVE:
        case VXG_DRAW:
        case VXG_MOVE_RELATIVE:
        case VXG_DRAW_RELATIVE:
        case -VXG_MOVE:
        case -VXG_DRAW:
        case -VXG_MOVE_RELATIVE:
        case -VXG_DRAW_RELATIVE: {
            int kind = record.tag < 0 ? -record.tag : record.tag;
            bool relative = kind == VXG_MOVE_RELATIVE || kind == VXG_DRAW_RELATIVE;
            bool move = kind == VXG_MOVE || kind == VXG_MOVE_RELATIVE;
            double x = record.values[0] + (relative ? base_x : 0.0);
            double y = record.values[1] + (relative ? base_y : 0.0);
            if (relative) {   // the sum is a float32 step, as the other drivers take it
                x = static_cast<float>(x);
                y = static_cast<float>(y);
            }
            LogicalPoint point = wmf_map_point(x, y);
            if (!(move ? move_pen(point, output) : draw_pen(pen, point, output)))
                return 0;
            pen = point;
            if (record.tag < 0) {
                // The window moves by the point, so the point keeps its place
                // and becomes (0, 0); relative records start from there.
                window_xmin -= x;
                window_ymin -= y;
                base_x = 0.0;
                base_y = 0.0;
            } else {
                base_x = x;
                base_y = y;
            }
            break;
        }
        case VXG_WINDOW:
            if (!wmf_end_polyline(output))
                return 0;
            wmf_set_plot_window(record.values[0], record.values[1], record.values[2],
                                record.values[3]);
            break;
        default:   // colour and line type are not rendered; they end the polyline
            if (!wmf_end_polyline(output))
                return 0;
            break;
        }
    }
    return wmf_end_polyline(output);
}

// Prints a message naming a file, then the system's reason; returns 0.
static int report_file_error(const char *format, const std::string &name)
{
    std::printf(format, name.c_str());
    std::fflush(stdout);
    std::perror("Reason");
    return 0;
}

int wmf_convert_file(const std::string &input_name, const std::string &output_name,
                     uint8_t pen_width)
{
    input_label = input_name.c_str();
    FILE *input = std::fopen(input_name.c_str(), "rb");
    if (input == nullptr)
        return report_file_error("ERROR: Unable to open file: %s\n", input_name);
    if (platform_same_file(input_name.c_str(), output_name.c_str())) {
        std::printf(PLATFORM_SAME_FILE_MESSAGE, output_name.c_str());
        std::printf("\n");
        std::fclose(input);
        return 0;
    }
    // The first record is read before the output is created or emptied, so
    // that an input that is no plot metafile (the two names swapped) leaves
    // the output as it was; its message has been printed.
    VxgRecordBuffer first = {};
    int first_status = read_vxg_record(&first, input);
    if (first_status < 0) {
        std::fclose(input);
        return 0;
    }
    FILE *output = std::fopen(output_name.c_str(), "w+b");
    if (output == nullptr) {
        std::fclose(input);
        return report_file_error("ERROR: Unable to open file: %s\n", output_name);
    }

    wmf_start_writer(pen_width, output_name.c_str());
    input_failed = false;
    bool written = wmf_write_header(output) && wmf_write_prologue(output) &&
                   wmf_copy_records(input, output, &first, first_status) &&
                   wmf_write_epilogue(output) && wmf_write_header(output);
    std::fclose(input);
    if (!written) {
        std::fclose(output);
        return 0;
    }
    bool flushed = std::fflush(output) == 0 && !std::ferror(output);
    if (std::fclose(output) != 0 || !flushed)
        return report_file_error("ERROR: Write error on file: %s\n", output_name);
    // The metafile holds what came before the failing record; the run failed.
    return input_failed ? 0 : 1;
}
