// BRELIN's files, line reader and line dispatch: '$' lines start a
// structure, blocks of ';' lines become Comments, anything else is passed
// over. Lines are read whole, however long, with "\n" or "\r\n" ends.
#include <cstdarg>
#include <cstdlib>

#include "brelin.h"
#include "textio.h"

int16_t read_input_line(void)
{
    int16_t held = take_held_line();
    if (held < 0) {
        fprintf(stderr, "\nERROR: Not enough memory!\n");
        return 0;
    }
    if (held > 0) {
        ++brelin.line_number;
        return 1;
    }
    long length = platform_read_line(brelin.input, &brelin.line, &brelin.line_capacity);
    if (length == -2) {
        fprintf(stderr, "\nERROR: read error on input file: %s, line: %ld\n", brelin.input_path,
                static_cast<long>(brelin.line_number));
        return 0;
    }
    ++brelin.line_number;
    if (length == -1) {
        brelin.end_of_input = 1;
        brelin.line_length = 0;
        if (brelin.line != nullptr)
            brelin.line[0] = '\0';
        return 1;
    }
    brelin.line_length = length;
    // A last line without its line end leaves the stream at its end.
    brelin.line_had_end = !feof(brelin.input);
    return 1;
}

int16_t read_struct_line(void)
{
    if (!read_input_line())
        return 0;
    if (!brelin.end_of_input)
        return 1;
    fprintf(stderr, "\nERROR: unexpected end of input file: %s, line: %ld\n", brelin.input_path,
            static_cast<long>(brelin.line_number));
    return 0;
}

void print_progress(int16_t type, int32_t data_length)
{
    const char *name = type >= 0 && type < SUDS_TYPE_COUNT ? suds_struct_names[type].name : "";
    printf("\rProcessing struct: #%ld, Type %d, Data length %ld, %s    \b\b\b\b",
           static_cast<long>(brelin.structure_count), static_cast<int>(type),
           static_cast<long>(data_length), name);
    fflush(stdout);
}

void report_line_fault(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fputs("WARNING: ", stderr);
    vfprintf(stderr, format, args);
    va_end(args);
    fprintf(stderr, " at line: %ld\n", static_cast<long>(brelin.line_number));
    ++brelin.values_not_read;
}

void report_unread_value(const char *what)
{
    report_line_fault("cannot read %s", what);
}

bool line_is_blank_from(long column)
{
    for (long k = column; k < brelin.line_length; ++k)
        if (brelin.line[k] != ' ' && brelin.line[k] != '\t')
            return false;
    return true;
}

namespace {

// Converts one step's worth of input from the line in the buffer.
int16_t dispatch_line(void)
{
    char first = brelin.line_length > 0 ? brelin.line[0] : '\0';
    if (first == '$')
        return read_struct_block();
    if (first == ';' && !brelin.kill_comments)
        return read_comment_block();
    if (first == ';') {
        // Without comments the two control lines are still obeyed, so
        // times keep their form and a file without data is still refused.
        if (apply_control_line() < 0)
            return 0;
    }
    return read_input_line();
}

int16_t convert_lines(void)
{
    if (!brelin.kill_comments && !write_conversion_comment())
        return 0;
    printf("Input file:  %s\n", brelin.input_path);
    printf("Output file: %s\n\n", brelin.output_path);
    if (!read_input_line())
        return 0;
    while (!brelin.end_of_input)
        if (!dispatch_line())
            return 0;
    return 1;
}

}  // namespace

int16_t run_ascii_reader(void)
{
    brelin.input = fopen(brelin.input_path, "r");
    if (brelin.input == nullptr) {
        fprintf(stderr, "ERROR: unable to open: %s\n", brelin.input_path);
        return 0;
    }
    // A file that is no ASCII form (the two names swapped) must not cost
    // the output, which may be the user's SUDS file.
    if (!check_input_kind()) {
        release_held_lines();
        fclose(brelin.input);
        return 0;
    }
    brelin.output_fd = suds_open(brelin.output_path, SUDS_MODE_CREATE);
    if (brelin.output_fd == 0) {
        fprintf(stderr, "%s\n", suds_error_text());
        release_held_lines();
        fclose(brelin.input);
        return 0;
    }
    int16_t converted = convert_lines();
    release_held_lines();
    fclose(brelin.input);
    free(brelin.line);
    brelin.line = nullptr;
    // The close flushes the last writes: a full disk shows up here.
    if (!suds_close(brelin.output_fd)) {
        if (converted)
            fprintf(stderr, "%s\n", suds_error_text());
        return 0;
    }
    // What was written stays, but a value or line that was not read fails
    // the run.
    return converted && brelin.values_not_read == 0;
}
