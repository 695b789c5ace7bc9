// Writer of the Windows metafile records: little-endian words stored at
// explicit offsets, every write checked, the header rewritten at the end with
// the final size, object count and largest record.
#include "wmf_writer.h"

#include <cstring>

WmfWriter wmf_writer;

static uint8_t pen_width;
static const char *output_name;

static constexpr uint16_t WMF_POLYLINE = 0x0325;
static constexpr uint16_t MAX_POLYLINE_POINTS = 32767;
static constexpr uint32_t HEADER_BYTES = 18;
static constexpr uint32_t HEADER_WORDS = 9;

// Points of the open POLYLINE record, X and Y as little-endian int16.
static unsigned char polyline_points[MAX_POLYLINE_POINTS * 4];

static void store_uint16(unsigned char *bytes, uint16_t value)
{
    bytes[0] = static_cast<unsigned char>(value & 0xFF);
    bytes[1] = static_cast<unsigned char>(value >> 8);
}

static void store_uint32(unsigned char *bytes, uint32_t value)
{
    store_uint16(bytes, static_cast<uint16_t>(value & 0xFFFF));
    store_uint16(bytes + 2, static_cast<uint16_t>(value >> 16));
}

static int report_write_error(void)
{
    std::printf("ERROR: Write error on file: %s\n", output_name);
    std::fflush(stdout);
    std::perror("Reason");
    return 0;
}

static int write_bytes(FILE *output, const unsigned char *bytes, size_t count)
{
    if (std::fwrite(bytes, 1, count, output) != count || std::ferror(output))
        return report_write_error();
    return 1;
}

static void note_record_size(uint32_t words)
{
    if (words > wmf_writer.max_record_words)
        wmf_writer.max_record_words = words;
}

// Writes one record of the given function with its 16-bit parameters.
static int write_record(FILE *output, uint16_t function, const uint16_t *parameters,
                        size_t parameter_count)
{
    unsigned char bytes[6 + 2 * 8];
    uint32_t words = 3 + static_cast<uint32_t>(parameter_count);
    store_uint32(bytes, words);
    store_uint16(bytes + 4, function);
    for (size_t index = 0; index < parameter_count; index++)
        store_uint16(bytes + 6 + 2 * index, parameters[index]);
    note_record_size(words);
    wmf_writer.total_bytes += 2 * words;
    return write_bytes(output, bytes, 2 * words);
}

void wmf_start_writer(uint8_t width, const char *name)
{
    wmf_writer = {HEADER_BYTES, 0, HEADER_WORDS, false, 0};
    pen_width = width;
    output_name = name;
}

int wmf_write_header(FILE *output)
{
    // Pending bytes go out first, so a full disk shows as a write error.
    if (std::fflush(output) != 0 || std::ferror(output))
        return report_write_error();
    if (std::fseek(output, 0, SEEK_SET) != 0) {
        std::printf("ERROR: Seek error on file: %s\n", output_name);
        std::fflush(stdout);
        std::perror("Reason");
        return 0;
    }
    std::clearerr(output);
    unsigned char header[HEADER_BYTES];
    store_uint16(header + 0, 1);              // file type: on disk
    store_uint16(header + 2, HEADER_WORDS);
    store_uint16(header + 4, 0x0300);         // version
    store_uint32(header + 6, wmf_writer.total_bytes / 2);
    store_uint16(header + 10, wmf_writer.object_count);
    store_uint32(header + 12, wmf_writer.max_record_words);
    store_uint16(header + 16, 0);             // number of parameters
    return write_bytes(output, header, sizeof header);
}

int wmf_write_prologue(FILE *output)
{
    static const uint16_t map_mode[] = {8};   // anisotropic
    static const uint16_t window_extent[] = {24000, 30000};
    static const uint16_t window_origin[] = {0, 0};
    const uint16_t first_pen[] = {0, pen_width, 0, 0, 0, 0};
    static const uint16_t select_first[] = {0};
    if (!write_record(output, 0x0103, map_mode, 1) ||
        !write_record(output, 0x020C, window_extent, 2) ||
        !write_record(output, 0x020B, window_origin, 2) ||
        !write_record(output, 0x02FA, first_pen, 6))
        return 0;
    wmf_writer.object_count = 1;
    return write_record(output, 0x012D, select_first, 1);
}

int wmf_write_epilogue(FILE *output)
{
    // The second pen only deselects the first so that it can be deleted.
    static const uint16_t second_pen[] = {0, 0, 0, 0, 0x0200, 0x0022};
    static const uint16_t select_second[] = {1};
    static const uint16_t delete_first[] = {0};
    if (!write_record(output, 0x02FA, second_pen, 6))
        return 0;
    wmf_writer.object_count = 2;
    return write_record(output, 0x012D, select_second, 1) &&
           write_record(output, 0x01F0, delete_first, 1) &&
           write_record(output, 0x0000, nullptr, 0);
}

int wmf_begin_polyline(FILE *output)
{
    if (!wmf_end_polyline(output))
        return 0;
    wmf_writer.polyline_open = true;
    wmf_writer.point_count = 0;
    wmf_writer.total_bytes += 8;   // size, function and point count
    return 1;
}

int wmf_add_point(int16_t x, int16_t y, FILE *output)
{
    if (!wmf_writer.polyline_open && !wmf_begin_polyline(output))
        return 0;
    unsigned char *point = polyline_points + 4 * static_cast<size_t>(wmf_writer.point_count);
    store_uint16(point, static_cast<uint16_t>(x));
    store_uint16(point + 2, static_cast<uint16_t>(y));
    wmf_writer.point_count++;
    wmf_writer.total_bytes += 4;
    if (wmf_writer.point_count == MAX_POLYLINE_POINTS) {
        // A full record ends here; the next one starts at the same point so
        // the line stays joined.
        if (!wmf_begin_polyline(output))
            return 0;
        return wmf_add_point(x, y, output);
    }
    return 1;
}

int wmf_end_polyline(FILE *output)
{
    if (!wmf_writer.polyline_open)
        return 1;
    uint32_t words = 2u * wmf_writer.point_count + 4;
    unsigned char head[8];
    store_uint32(head, words);
    store_uint16(head + 4, WMF_POLYLINE);
    store_uint16(head + 6, wmf_writer.point_count);
    note_record_size(words);
    wmf_writer.polyline_open = false;
    size_t point_bytes = 4 * static_cast<size_t>(wmf_writer.point_count);
    wmf_writer.point_count = 0;
    return write_bytes(output, head, sizeof head) &&
           write_bytes(output, polyline_points, point_bytes);
}
