// One run of a driver: the input metafile is opened and its first record
// read, then the output port or file is opened, the talk-level lines printed,
// the converter run, both streams closed with every output error checked,
// and the input deleted on request. Also the fatal exit, the record reader
// and the checked output writes the converters use.
#include "plotdriver.h"

#include <cstdarg>
#include <cstdlib>
#include <unistd.h>

#include "paths.h"
#include "printer.h"
#include "textio.h"

const DriverProgram *driver_program;
static FILE *input_stream;
static FILE *output_stream;
// The input's first record, read before the output is opened; the
// converter's first read takes it from here.
static VxgRecord held_record;
static VxgRecordKind held_kind;
static bool record_held;

// Output buffer: the converters write many short pieces.
static constexpr size_t OUTPUT_BUFFER_BYTES = 1 << 16;

[[noreturn]] static void fatal_write_error(void)
{
    driver_fatal("ERROR: Write error on: %s\n", driver_options.port.c_str());
}

void driver_fatal(const char *format, ...)
{
    if (input_stream != nullptr) {
        std::fclose(input_stream);
        input_stream = nullptr;
    }
    if (output_stream != nullptr) {
        // What was written so far stays; a failure to flush it adds nothing
        // to the message already on its way.
        std::fclose(output_stream);
        output_stream = nullptr;
    }
    if (driver_program != nullptr && driver_program->release != nullptr)
        driver_program->release();
    std::fflush(stdout);
    va_list values;
    va_start(values, format);
    std::vfprintf(stderr, format, values);
    va_end(values);
    std::exit(1);
}

void driver_report_progress(void)
{
    if (driver_options.talk_level >= 1) {
        std::printf("Processing vectors...");
        std::fflush(stdout);
    }
}

void driver_report_vector_count(long vector_count)
{
    if (driver_options.talk_level >= 1)
        std::printf("\rProcessed %ld vectors.\n", vector_count);
}

void driver_printf(const char *format, ...)
{
    va_list values;
    va_start(values, format);
    int written = std::vfprintf(output_stream, format, values);
    va_end(values);
    if (written < 0)
        fatal_write_error();
}

void driver_write(const void *bytes, size_t count)
{
    if (count > 0 && std::fwrite(bytes, 1, count, output_stream) != count)
        fatal_write_error();
}

void driver_flush(void)
{
    if (platform_flush(output_stream) != 0)
        fatal_write_error();
}

void driver_rewind_input(void)
{
    record_held = false;
    std::rewind(input_stream);
}

// Reads exactly count bytes; false when the input ended or failed first.
static bool read_exactly(unsigned char *bytes, size_t count)
{
    return std::fread(bytes, 1, count, input_stream) == count;
}

[[noreturn]] static void fatal_read_error(int where)
{
    if (driver_program->numbered_read_errors)
        driver_fatal("\nERROR: Read error %d: %s\n", where, driver_options.input_path.c_str());
    driver_fatal("\nERROR: Read error: %s\n", driver_options.input_path.c_str());
}

// Reads the next record from the input; failures are fatal.
static VxgRecordKind read_next_record(VxgRecord *record)
{
    // Numbers of the read-error messages by where the read failed.
    enum { AT_TAG = 1, AT_WINDOW = 2, AT_COLOUR = 3, AT_LINE_TYPE = 4, AT_PEN = 5 };
    unsigned char bytes[VXG_WINDOW_PAYLOAD];
    if (!read_exactly(bytes, 2))
        fatal_read_error(AT_TAG);
    record->tag = vxg_load_int16(bytes);
    if (record->tag == VXG_END)
        return VXG_RECORD_END;

    int32_t kind = record->tag < 0 ? -static_cast<int32_t>(record->tag) : record->tag;
    switch (kind) {
    case VXG_DRAW:
    case VXG_MOVE:
    case VXG_DRAW_RELATIVE:
    case VXG_MOVE_RELATIVE:
        if (!read_exactly(bytes, VXG_PEN_PAYLOAD))
            fatal_read_error(AT_PEN);
        record->x = vxg_load_float32(bytes);
        record->y = vxg_load_float32(bytes + 4);
        return VXG_RECORD_PEN;
    case VXG_WINDOW:
        if (!read_exactly(bytes, VXG_WINDOW_PAYLOAD))
            fatal_read_error(AT_WINDOW);
        for (int corner = 0; corner < 4; corner++)
            record->window[corner] = vxg_load_float32(bytes + 4 * corner);
        return VXG_RECORD_WINDOW;
    case VXG_COLOUR:
        if (!read_exactly(bytes, VXG_VALUE_PAYLOAD))
            fatal_read_error(AT_COLOUR);
        record->value = vxg_load_int16(bytes);
        return VXG_RECORD_COLOUR;
    case VXG_LINE_TYPE:
        if (!read_exactly(bytes, VXG_VALUE_PAYLOAD))
            fatal_read_error(AT_LINE_TYPE);
        record->value = vxg_load_int16(bytes);
        return VXG_RECORD_LINE_TYPE;
    default:
        driver_fatal("\nERROR: Unknown tag, input file out of sync: %s\n",
                     driver_options.input_path.c_str());
    }
}

VxgRecordKind driver_read_record(VxgRecord *record)
{
    if (record_held) {
        record_held = false;
        *record = held_record;
        return held_kind;
    }
    return read_next_record(record);
}

// Refuses an output that is the input itself. Returns 0, or -1 after the
// message.
static int refuse_input_as_output(void)
{
    const char *port = driver_options.port.c_str();
    if (platform_same_file(port, driver_options.input_path.c_str())) {
        std::fprintf(stderr, "\n");
        std::fprintf(stderr, PLATFORM_SAME_FILE_MESSAGE, port);
        std::fprintf(stderr, "\n");
        return -1;
    }
    return 0;
}

// Opens the output port or file; a printer port name opens its device.
static int open_output(void)
{
    const char *port = driver_options.port.c_str();
    output_stream = platform_open_output(port, "wb");
    if (output_stream == nullptr) {
        std::fprintf(stderr, "\nERROR: Unable to open %s for output!\n", port);
        return -1;
    }
    std::setvbuf(output_stream, nullptr, _IOFBF, OUTPUT_BUFFER_BYTES);
    return 0;
}

int run_driver(void)
{
    const DriverOptions &options = driver_options;
    const char *input_path = options.input_path.c_str();
    platform_ignore_sigpipe();
    if (options.talk_level == 2)
        std::fprintf(stderr, driver_program->banner, driver_program->version);

    input_stream = std::fopen(input_path, "rb");
    if (input_stream == nullptr) {
        std::fprintf(stderr, "\nERROR: Unable to open %s for input!\n", input_path);
        return -1;
    }
    if (refuse_input_as_output() != 0) {
        std::fclose(input_stream);
        input_stream = nullptr;
        return -1;
    }
    // An input that is no plot metafile (two names swapped) ends the run
    // with its read error or unknown tag here, before the output file or
    // device is opened, so the output stays as it was.
    held_kind = read_next_record(&held_record);
    record_held = true;
    if (open_output() != 0) {
        std::fclose(input_stream);
        input_stream = nullptr;
        return -1;
    }
    if (options.talk_level == 2) {
        if (driver_program->states_output_kind)
            std::printf("\nOutput:     %s\n",
                        options.hpgl2 ? "HPGL/2 for Laserjet III or later" : "HPGL");
        std::printf(driver_program->states_output_kind ? "Input from: %s\n"
                                                         : "\nInput from: %s\n",
                    input_path);
        std::printf("Output to:  %s\n\n", options.port.c_str());
    }

    int converted = driver_program->convert();

    std::fclose(input_stream);
    input_stream = nullptr;
    FILE *output = output_stream;
    output_stream = nullptr;
    if (platform_close(output) != 0) {
        std::fflush(stdout);
        std::fprintf(stderr, "ERROR: Write error on: %s\n", options.port.c_str());
        return -1;
    }
    if (converted != 0)
        return -1;

    if (options.cleanup) {
        if (options.talk_level == 2)
            std::printf("\nDeleting: %s", input_path);
        unlink(input_path);
        if (options.talk_level == 2)
            std::printf("\rDeleted:  %s\n", input_path);
    }
    return 0;
}
