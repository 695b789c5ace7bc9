// The data lines of one structure: channel-set entries as field lines, and
// every other block as values in the fixed columns the writer uses for its
// data type letter, appended to the output's data block little-endian. A
// value that cannot be read is reported; data lines that are not there cut
// the block short, reported too.
#include <cstdlib>
#include <cstring>

#include "brelin.h"
#include "trim_blanks.h"

namespace {

// How the values of one data type letter lie on the writer's lines.
struct ValueLayout {
    char letter;
    int32_t value_bytes;
    int32_t columns;          // characters per value, its blank included
    int32_t values_per_line;
};

const ValueLayout value_layouts[] = {
    {'2', 4, 12, 5}, {'l', 4, 12, 5}, {'i', 2, 7, 10}, {'q', 2, 7, 10}, {'s', 2, 7, 10},
    {'u', 2, 6, 10}, {'f', 4, 16, 5}, {'d', 8, 25, 3}, {'H', 1, 3, 16},
};

// Raw bytes: the letter of blocks whose items have no other layout.
const ValueLayout &bytes_layout = value_layouts[8];

// Text that the writer puts in place of a trace block ('C' for comment).
constexpr char LETTER_COMMENT = 'C';

const ValueLayout *layout_of(char letter)
{
    for (const ValueLayout &layout : value_layouts)
        if (layout.letter == letter)
            return &layout;
    return nullptr;
}

int16_t report_write_failure(void)
{
    fprintf(stderr, "%s\n", suds_error_text());
    return 0;
}

// Reads the next line that is not a "; Channel entry" head.
int16_t read_entry_line(void)
{
    do {
        if (!read_struct_line())
            return 0;
    } while (brelin.line_length > 0 && brelin.line[0] == ';');
    return 1;
}

// Reads the decimal integer at the start of the line in the buffer; a line
// without one is reported as the value what, and gives 0.
int64_t entry_integer(const char *what)
{
    char *end;
    int64_t value = strtoll(brelin.line, &end, 10);
    if (end == brelin.line)
        report_unread_value(what);
    return value;
}

// Reads the next line of a channel entry and stores its decimal integer as
// 16 bits at dst. Returns 1, or 0 when the line read failed.
int16_t read_entry_int16(uint8_t *dst, const char *what)
{
    if (!read_struct_line())
        return 0;
    suds_store_uint16(dst, static_cast<uint16_t>(entry_integer(what)));
    return 1;
}

// Reads the next line of a channel entry as a text: a line that begins with
// a blank gives an empty text, any other up to length characters without
// trailing blanks. Returns 1, or 0 when the line read failed.
int16_t read_entry_text(uint8_t *dst, int32_t length)
{
    if (!read_struct_line())
        return 0;
    if (brelin.line[0] == ' ')
        return 1;
    size_t taken = strnlen(brelin.line, static_cast<size_t>(length));
    memcpy(dst, brelin.line, taken);
    trim_trailing_blanks(reinterpret_cast<char *>(dst), length);
    return 1;
}

// Reads the next line of a channel entry as its component: a blank first
// character gives '_'. Returns 1, or 0 when the line read failed.
int16_t read_entry_component(uint8_t *dst)
{
    if (!read_struct_line())
        return 0;
    dst[0] = static_cast<uint8_t>(brelin.line[0] == ' ' ? '_' : brelin.line[0]);
    return 1;
}

int16_t read_channel_entries(const SudsStructBuffer &image)
{
    int32_t entries = suds_load_int16(image.body + SUDS_CHANNELSET_ENTRIES);
    for (int32_t k = 0; k < entries; ++k) {
        uint8_t entry[SUDS_CHANSETENTRY_SIZE] = {};
        uint8_t *station_id = entry + SUDS_CHANSETENTRY_STATION_ID;
        if (!read_entry_line())
            return 0;
        suds_store_uint32(entry + SUDS_CHANSETENTRY_INSTRUMENT,
                          static_cast<uint32_t>(entry_integer("Instrument number")));
        if (!read_entry_int16(entry + SUDS_CHANSETENTRY_STREAM, "Stream number") ||
            !read_entry_int16(entry + SUDS_CHANSETENTRY_CHANNEL, "Channel number") ||
            !read_entry_text(station_id + SUDS_STATID_NETWORK, SUDS_STATID_NETWORK_LENGTH) ||
            !read_entry_text(station_id + SUDS_STATID_STATION, SUDS_STATID_STATION_LENGTH) ||
            !read_entry_component(station_id + SUDS_STATID_COMPONENT) ||
            !read_entry_int16(station_id + SUDS_STATID_INSTRUMENT_TYPE, "Instrument type"))
            return 0;
        if (!suds_write_data(brelin.output_fd, entry, SUDS_CHANSETENTRY_SIZE))
            return report_write_failure();
    }
    if (static_cast<int64_t>(entries) * SUDS_CHANSETENTRY_SIZE != image.data_length) {
        fprintf(stderr, "\nERROR: inconsistent data length in CHANSET struct at line %ld\n",
                static_cast<long>(brelin.line_number));
        return 0;
    }
    return 1;
}

// Reads at most two hexadecimal digits after leading blanks into *value.
// Returns false when there is none.
bool parse_hex_byte(const char *text, uint8_t *value)
{
    while (*text == ' ')
        ++text;
    unsigned number = 0;
    int digits = 0;
    for (; digits < 2; ++digits, ++text) {
        char c = *text;
        unsigned digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            digit = static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            digit = static_cast<unsigned>(c - 'A' + 10);
        else
            break;
        number = number * 16 + digit;
    }
    *value = static_cast<uint8_t>(number);
    return digits > 0;
}

// Converts one column's text into its value bytes at dst (0 when the column
// holds no number). Returns false when it holds none.
bool store_value(const ValueLayout &layout, const char *text, uint8_t *dst)
{
    char *end;
    switch (layout.letter) {
    case '2':
    case 'l':
        suds_store_uint32(dst, static_cast<uint32_t>(strtoll(text, &end, 10)));
        break;
    case 'f':
        suds_store_float(dst, strtof(text, &end));
        break;
    case 'd':
        suds_store_double(dst, strtod(text, &end));
        break;
    case 'H':
        return parse_hex_byte(text, dst);
    default:
        suds_store_uint16(dst, static_cast<uint16_t>(strtoll(text, &end, 10)));
        break;
    }
    return end != text;
}

// The note that the writer puts in place of data lines it left out.
constexpr char NO_DATA_NOTE[] = ";/NODATA switch in effect, data skipped!";

// True when the line in the buffer cannot be a data line: the writer's data
// lines are never empty and never begin with ';' or '$'.
bool is_not_data_line(void)
{
    return brelin.line_length == 0 || brelin.line[0] == ';' || brelin.line[0] == '$';
}

// Reports the data lines missing from the line in the buffer on.
void report_missing_data_lines(int64_t done, int64_t count)
{
    fprintf(stderr, "WARNING: data lines missing at line: %ld, %lld of %lld values read\n",
            static_cast<long>(brelin.line_number), static_cast<long long>(done),
            static_cast<long long>(count));
    ++brelin.values_not_read;
}

// Reads count values laid out as layout says and appends them. Returns 1,
// 0 after a printed failure, or DATA_LINES_CUT_SHORT when a line that is no
// data line came first (the writer's no-data note is consumed, any other
// such line stays in the buffer for the dispatcher).
int16_t read_value_lines(const ValueLayout &layout, int64_t count)
{
    int64_t done = 0;
    while (done < count) {
        if (!read_struct_line())
            return 0;
        if (is_not_data_line()) {
            report_missing_data_lines(done, count);
            return strcmp(brelin.line, NO_DATA_NOTE) == 0 ? 1 : DATA_LINES_CUT_SHORT;
        }
        uint8_t values[32];
        int32_t used = 0;
        int32_t taken = 0;
        bool line_read = true;
        for (; taken < layout.values_per_line && done < count; ++taken, ++done) {
            // Each value is read from its own columns only.
            char column[32] = {};
            long start = static_cast<long>(taken) * layout.columns;
            if (start < brelin.line_length) {
                long width = brelin.line_length - start;
                if (width > layout.columns)
                    width = layout.columns;
                memcpy(column, brelin.line + start, static_cast<size_t>(width));
            }
            if (!store_value(layout, column, values + used))
                line_read = false;
            used += layout.value_bytes;
        }
        if (!line_read)
            report_unread_value("data value");
        if (!line_is_blank_from(static_cast<long>(taken) * layout.columns))
            report_line_fault("extra data values");
        if (!suds_write_data(brelin.output_fd, values, used))
            return report_write_failure();
    }
    return 1;
}

// Reads the data lines of image and appends them; returns as
// read_data_lines does, the tag not yet mended.
int16_t read_data_block(const SudsStructBuffer &image)
{
    if (image.type == SudsType::ChannelSet)
        return read_channel_entries(image);

    char letter = 'H';
    int64_t count = image.data_length;
    if (image.type == SudsType::DescripTrace) {
        letter = static_cast<char>(image.body[SUDS_DESCRIPTRACE_DATA_TYPE]);
        count = suds_load_int32(image.body + SUDS_DESCRIPTRACE_SAMPLES);
    } else if (image.type == SudsType::MuxData) {
        letter = static_cast<char>(image.body[SUDS_MUXDATA_DATA_TYPE]);
        count = static_cast<int64_t>(suds_load_int16(image.body + SUDS_MUXDATA_CHANNELS)) *
                suds_load_int32(image.body + SUDS_MUXDATA_DEMUX_SAMPLES);
    }
    if (letter == LETTER_COMMENT) {
        fprintf(stderr, "\nERROR: unsupported data type: %c in struct at line: %ld\n", letter,
                static_cast<long>(brelin.line_number));
        return 0;
    }
    const ValueLayout *layout = layout_of(letter);
    if (layout == nullptr) {
        // No sample size is known: the writer gave the block as its bytes.
        layout = &bytes_layout;
        count = image.data_length;
    }
    int64_t whole_values = image.data_length / layout->value_bytes;
    if (count != whole_values) {
        fprintf(stderr,
                "\nERROR: conflicting data lengths (%ld-%ld) in struct and struct tag at line: %d\n",
                static_cast<long>(count), static_cast<long>(whole_values),
                static_cast<int>(brelin.line_number));
        return 0;
    }
    if (image.data_length % layout->value_bytes != 0) {
        fprintf(stderr, "\nERROR: data length %ld is not a whole number of samples at line: %ld\n",
                static_cast<long>(image.data_length), static_cast<long>(brelin.line_number));
        return 0;
    }
    return read_value_lines(*layout, count);
}

// Rewrites the tag at tag_position with written as image's data length and
// returns to where the output stood. Returns 1 or 0 (library text left).
int16_t rewrite_data_length(SudsStructBuffer image, int32_t tag_position, int32_t written)
{
    int32_t end_position = suds_tell(brelin.output_fd);
    image.data_length = written;
    return end_position >= 0 && suds_seek(brelin.output_fd, tag_position) == 1 &&
           suds_write_struct(brelin.output_fd, &image) == 1 &&
           suds_seek(brelin.output_fd, end_position) == 1;
}

}  // namespace

int16_t read_data_lines(SudsStructBuffer image, int32_t tag_position)
{
    int32_t data_start = suds_tell(brelin.output_fd);
    int16_t status = read_data_block(image);
    // Whatever ended the block (missing lines, the end of the input, a
    // refused length), the tag must announce the bytes that follow it, or
    // the file cannot be read past this structure.
    int32_t data_end = suds_tell(brelin.output_fd);
    if (data_start < 0 || data_end < 0 || data_end - data_start == image.data_length)
        return status;
    if (!rewrite_data_length(image, tag_position, data_end - data_start) && status != 0)
        return report_write_failure();
    return status;
}
