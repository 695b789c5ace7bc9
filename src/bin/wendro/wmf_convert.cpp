// The conversion of WENDRO: files opened, header, prologue, the records as
// polylines, epilogue and the final header. Moves start polylines, draws
// extend them, window, colour and line-type records end them.
#include "wmf_convert.h"

#include <cmath>

#include "paths.h"
#include "vxg_format.h"
#include "wmf_writer.h"

volatile sig_atomic_t interrupted;

static const char *input_label;   // names in messages
static double window_xmin, window_ymin, x_factor, y_factor;

static constexpr double LOGICAL_WIDTH = 29999.0;
static constexpr double LOGICAL_HEIGHT = 23999.0;
static constexpr int32_t LOGICAL_BOTTOM = 24000;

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

void wmf_map_point(double x, double y, int16_t *logical_x, int16_t *logical_y)
{
    *logical_x = clamp_to_int16((x - window_xmin) * x_factor);
    int32_t rise = clamp_to_int16((y - window_ymin) * y_factor);
    *logical_y = clamp_to_int16(static_cast<double>(LOGICAL_BOTTOM - rise));
}

static void report_read_error(FILE *input)
{
    if (!std::ferror(input))
        return;   // a plain end of file ends the conversion quietly
    std::printf("ERROR: Read error on file: %s\n", input_label);
    std::fflush(stdout);
    std::perror("Reason");
}

int read_vxg_record(VxgRecordBuffer *record, FILE *input)
{
    unsigned char bytes[VXG_WINDOW_PAYLOAD];
    if (std::fread(bytes, 1, 2, input) != 2) {
        report_read_error(input);
        return 0;
    }
    record->tag = vxg_load_int16(bytes);
    size_t payload;
    switch (record->tag) {
    case VXG_DRAW:
    case VXG_MOVE:
    case VXG_DRAW_RELATIVE:
    case VXG_MOVE_RELATIVE:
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
        return 0;
    }
    if (std::fread(bytes, 1, payload, input) != payload) {
        report_read_error(input);
        return 0;
    }
    if (payload == VXG_VALUE_PAYLOAD) {
        record->value = vxg_load_int16(bytes);
    } else {
        for (size_t index = 0; index < payload / 4; index++)
            record->values[index] = vxg_load_float32(bytes + 4 * index);
    }
    return 1;
}

// Turns the records into polylines until the end record, the end of the
// input, a read error, an unrecognised tag or an interrupt.
static int wmf_copy_records(FILE *input, FILE *output)
{
    wmf_set_plot_window(0.0, 0.0, 10.0, 8.0);
    double base_x = 0.0, base_y = 0.0;   // last absolute point, for relative records
    VxgRecordBuffer record;
    while (!interrupted && read_vxg_record(&record, input)) {
        int16_t logical_x, logical_y;
        switch (record.tag) {
        case VXG_MOVE:
        case VXG_DRAW:
        case VXG_MOVE_RELATIVE:
        case VXG_DRAW_RELATIVE: {
            bool relative = record.tag == VXG_MOVE_RELATIVE || record.tag == VXG_DRAW_RELATIVE;
            bool move = record.tag == VXG_MOVE || record.tag == VXG_MOVE_RELATIVE;
            double x = record.values[0] + (relative ? base_x : 0.0);
            double y = record.values[1] + (relative ? base_y : 0.0);
            if (relative) {   // the sum is a float32 step, as the other drivers take it
                x = static_cast<float>(x);
                y = static_cast<float>(y);
            }
            base_x = x;
            base_y = y;
            wmf_map_point(x, y, &logical_x, &logical_y);
            if (move && !wmf_begin_polyline(output))
                return 0;
            if (!wmf_add_point(logical_x, logical_y, output))
                return 0;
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
    FILE *output = std::fopen(output_name.c_str(), "w+b");
    if (output == nullptr) {
        std::fclose(input);
        return report_file_error("ERROR: Unable to open file: %s\n", output_name);
    }

    wmf_start_writer(pen_width, output_name.c_str());
    bool written = wmf_write_header(output) && wmf_write_prologue(output) &&
                   wmf_copy_records(input, output) && wmf_write_epilogue(output) &&
                   wmf_write_header(output);
    std::fclose(input);
    if (!written) {
        std::fclose(output);
        return 0;
    }
    bool flushed = std::fflush(output) == 0 && !std::ferror(output);
    if (std::fclose(output) != 0 || !flushed)
        return report_file_error("ERROR: Write error on file: %s\n", output_name);
    return 1;
}
