// Comment structures: the one that records this conversion, and one per
// block of ';' lines, whose two control lines (";No Data:", ";Dateform:")
// are obeyed instead of kept as text. Each Comment is written first with
// data length 0 and rewritten once its text is counted.
#include <cstdarg>
#include <cstring>
#include <string>

#include "brelin.h"
#include "timeutil.h"

namespace {

// Column that holds the value of the two control lines.
constexpr long CONTROL_VALUE_COLUMN = 14;

int16_t report_comment_failure(void)
{
    fprintf(stderr, "\n%s\n", suds_error_text());
    return 0;
}

// Writes a Comment image with data length 0 at the current position and
// notes where its tag lies. Returns 1 or 0 (library text left to print).
int16_t begin_comment(SudsStructBuffer *image, int32_t *tag_position)
{
    image->type = SudsType::Comment;
    suds_init_struct(image);
    *tag_position = suds_tell(brelin.output_fd);
    return suds_write_struct(brelin.output_fd, image);
}

// Rewrites the Comment at tag_position with text_bytes as its data length
// and comment length, then returns to the end of its text. Returns 1 or 0.
int16_t finish_comment(SudsStructBuffer *image, int32_t tag_position, int32_t text_bytes)
{
    int32_t end_position = suds_tell(brelin.output_fd);
    image->data_length = text_bytes;
    suds_store_int16(image->body + SUDS_COMMENT_LENGTH, static_cast<int16_t>(text_bytes));
    return suds_seek(brelin.output_fd, tag_position) == 1 &&
           suds_write_struct(brelin.output_fd, image) == 1 &&
           suds_seek(brelin.output_fd, end_position) == 1;
}

// Formats one text of the conversion Comment, whatever its length, and
// appends it. Returns its length, or -1 when the write failed.
int32_t append_formatted(const char *format, ...) __attribute__((format(printf, 1, 2)));
int32_t append_formatted(const char *format, ...)
{
    va_list args, measure;
    va_start(args, format);
    va_copy(measure, args);
    int length = vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(length > 0 ? static_cast<size_t>(length) + 1 : 1, '\0');
    if (length > 0)
        vsnprintf(text.data(), text.size(), format, args);
    va_end(args);
    int32_t bytes = length > 0 ? length : 0;
    if (!suds_write_data(brelin.output_fd, text.data(), bytes))
        return -1;
    return bytes;
}

bool line_starts_with(const char *prefix)
{
    size_t prefix_length = strlen(prefix);
    return static_cast<size_t>(brelin.line_length) >= prefix_length &&
           memcmp(brelin.line, prefix, prefix_length) == 0;
}

char control_value(void)
{
    return brelin.line_length > CONTROL_VALUE_COLUMN ? brelin.line[CONTROL_VALUE_COLUMN] : '\0';
}

}  // namespace

int16_t write_conversion_comment(void)
{
    SudsStructBuffer image;
    int32_t tag_position;
    if (!begin_comment(&image, &tag_position))
        return report_comment_failure();
    TimeFormat stamp_layout = brelin.date_form == READ_DATE_DAY_OF_YEAR ? 10 : 4;
    int32_t parts[4] = {
        append_formatted("BRELIN - Win32 Version %s\n", "2.90"),
        append_formatted("Input file:  %s\n", brelin.input_path),
        append_formatted("Output file: %s\n", brelin.output_path),
        append_formatted("Converted @  %s\n", format_time(time_now(), stamp_layout)),
    };
    int32_t text_bytes = 0;
    for (int32_t part : parts) {
        if (part < 0)
            return report_comment_failure();
        text_bytes += part;
    }
    if (!finish_comment(&image, tag_position, text_bytes))
        return report_comment_failure();
    return 1;
}

int16_t apply_control_line(void)
{
    if (line_starts_with(";No Data:")) {
        if (control_value() == 'T') {
            fprintf(stderr, "\nERROR: input file converted to ASCII with /NODATA switch,\n");
            fprintf(stderr, "       file contains structures only, no data: %s\n",
                    brelin.input_path);
            return -1;
        }
        return 1;
    }
    if (line_starts_with(";Dateform:")) {
        char value = control_value();
        brelin.date_form = value == 'D'   ? READ_DATE_DAY_OF_YEAR
                           : value == 'U' ? READ_DATE_UNFORMATTED
                                          : READ_DATE_MONTH_DAY;
        return 1;
    }
    return 0;
}

namespace {

// Appends the text of the block's lines from the one in the buffer on,
// obeying its control lines, and counts the bytes in *text_bytes. Leaves
// the first line after the block in the buffer. Returns 1, or 0 after a
// printed failure.
int16_t append_block_lines(int32_t *text_bytes)
{
    do {
        int16_t control = apply_control_line();
        if (control < 0)
            return 0;
        if (control == 0) {
            // The text after the ';', with the line end the line had.
            int32_t bytes = static_cast<int32_t>(brelin.line_length - 1);
            bool wrote = suds_write_data(brelin.output_fd, brelin.line + 1, bytes) == 1 &&
                         (!brelin.line_had_end || suds_write_data(brelin.output_fd, "\n", 1) == 1);
            if (!wrote)
                return report_comment_failure();
            *text_bytes += bytes + (brelin.line_had_end ? 1 : 0);
        }
        if (!read_input_line())
            return 0;
    } while (!brelin.end_of_input && brelin.line_length > 0 && brelin.line[0] == ';');
    return 1;
}

}  // namespace

int16_t read_comment_block(void)
{
    ++brelin.structure_count;
    SudsStructBuffer image;
    int32_t tag_position;
    image.type = SudsType::Comment;
    print_progress(SudsType::Comment, 0);
    if (!begin_comment(&image, &tag_position))
        return report_comment_failure();

    int32_t text_bytes = 0;
    int16_t status = append_block_lines(&text_bytes);
    // Also when the block stopped the run: the Comment then keeps the text
    // before the stop, and the file still reads to its end.
    if (!finish_comment(&image, tag_position, text_bytes))
        return status ? report_comment_failure() : 0;
    return status;
}
