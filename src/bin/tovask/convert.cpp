// The conversion walk: opens the input and the output, writes the comment
// header, then every structure in file order with its fields and data, and
// closes both with every write error reported.
#include "textio.h"
#include "timeutil.h"
#include "tovask.h"

namespace {

// Width of the blanks that wipe the previous progress line.
constexpr int PROGRESS_WIPE = 57;

const char *date_form_name(int16_t date_form)
{
    switch (date_form) {
    case DATE_FORM_DAY_OF_YEAR:
        return "Day-of-year";
    case DATE_FORM_UNFORMATTED:
        return "Unformatted";
    default:
        return "Month/Day";
    }
}

// Name of a type for the progress line; the name table stops at 33.
const char *progress_name(int16_t type)
{
    if (type < 0 || type >= SUDS_TYPE_COUNT)
        return "Unrecognized";
    return suds_struct_names[type].name;
}

void write_header(void)
{
    TimeFormat stamp_layout = tovask.date_form == DATE_FORM_DAY_OF_YEAR ? 10 : 4;
    out_printf(";TOVASK - Win32 Version %s\n", "2.90");
    out_printf(";Input file:  %s\n", tovask.input_path);
    out_printf(";Output file: %s\n", tovask.output_path);
    out_printf(";Converted @  %s\n", format_time(time_now(), stamp_layout));
    out_printf(";Dateform:    %s\n", date_form_name(tovask.date_form));
    out_printf(";No Data:     %s\n", tovask.no_data ? "TRUE" : "FALSE");
}

// Flushes (standard output) or closes (a named file) the output. Returns 1,
// or 0 after the write-error message.
int16_t finish_output(void)
{
    bool is_stdout = tovask.output == stdout;
    int status = is_stdout ? platform_flush(stdout) : platform_close(tovask.output);
    tovask.output = nullptr;
    if (status == 0)
        return 1;
    fprintf(stderr, "\nERROR: write error to: %s\n", tovask.output_path);
    return 0;
}

}  // namespace

int16_t convert_structs(void)
{
    tovask.input_fd = suds_open(tovask.input_path, SUDS_MODE_READ);
    if (tovask.input_fd == 0) {
        fprintf(stderr, "%s\n", suds_error_text());
        return 0;
    }
    // The first structure is read before the output is created or emptied,
    // so that a file that is no SUDS file (the two names swapped) is left
    // as it is.
    SudsStructBuffer image;
    int16_t status = suds_read_struct(tovask.input_fd, &image);
    if (status == 0) {
        fprintf(stderr, "\n%s\n", suds_error_text());
        return 0;
    }
    if (tovask.output_path[0] == '\0') {
        tovask.output = stdout;
        tovask.verbose = 0;
    } else {
        tovask.output = fopen(tovask.output_path, "w");
        if (tovask.output == nullptr) {
            fprintf(stderr, "ERROR: unable to open: %s\n", tovask.output_path);
            return 0;
        }
    }
    if (tovask.verbose) {
        write_header();
        printf("Input file:  %s\n", tovask.input_path);
        printf("Output file: %s\n\n", tovask.output_path);
    }

    long structure_count = 0;
    for (; status != -1; status = suds_read_struct(tovask.input_fd, &image)) {
        if (status == 0) {
            fprintf(stderr, "\n%s\n", suds_error_text());
            return 0;
        }
        ++structure_count;
        if (tovask.verbose) {
            printf("\r%*s\rProcessing struct: %ld, %ld, %s", PROGRESS_WIPE, "", structure_count,
                   static_cast<long>(image.data_length), progress_name(image.type));
            fflush(stdout);
        }
        if (!tovask.comments_only && !write_struct_fields(&image))
            continue;
        if (image.data_length != 0 && !write_struct_data(&image))
            return 0;
    }
    int16_t finished = finish_output();
    suds_close(tovask.input_fd);
    return finished;
}
