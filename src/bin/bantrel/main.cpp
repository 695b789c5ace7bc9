// BANTREL: the phase picks of a SUDS file as a HYPO71 phase list. Start-up
// only: banner, switches and file names, the input checks, the output name
// (given or derived), one conversion and its exit code.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bantrel.h"
#include "cmdline.h"
#include "console_printf.h"
#include "textio.h"

namespace {

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void phase_list_usage(void)
{
    printf("Usage: BANTREL InputFilespec [OutputFilespec]\n");
    printf("\n");
    printf("Switches:\n");
    printf("  /H  - Name output file with HHHHHHHH.STN (hex timestamp). (OFF)\n");
    printf("  /M  - Name output file with MMDDHHMM.STN.(month/day timestamp). (OFF)\n");
    printf("\n");
    printf("  By default, if no output file is specified, the output filespec will be the\n");
    printf("  same as the input filespec with an extension of \".PHA\".  If the /H or /D\n");
    printf("  switches are used, the station name and time of the earlist arrival in the\n");
    printf("  list will be used to name the file.  The filename will be the timestamp and\n");
    printf("  the extension will be the first three characters of that station name.\n");
    printf("  Hex timestamps give resolution to one second and don't have end of year\n");
    printf("  wrap problems. Month/day timestamps give resolution to only the minute and\n");
    printf("  do have wrap problems.\n");
    printf("\n");
    printf("[] = optional, () = default.\n");
    printf("Arguments and switches are not case sensitive and may appear in any order.\n");
    exit(1);
}

void apply_switch(const char *arg)
{
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
    case 'H':
        bantrel.naming_mode = NAMING_HEX_TIME;
        break;
    case 'M':
        bantrel.naming_mode = NAMING_MONTH_DAY;
        break;
    default:
        printf("WARNING: Unrecognized command line switch: %s\n\n", arg);
        break;
    }
}

// Takes the input argument: expanded (left empty when that fails) and
// checked at once; ends the program when it is missing or unreadable.
void take_input(const char *arg)
{
    platform_full_path(bantrel.input_path, sizeof bantrel.input_path, arg);
    if (!platform_file_exists(bantrel.input_path)) {
        console_printf("\nERROR: input file does not exist: %s\n", bantrel.input_path);
        exit(1);
    }
    if (!platform_file_readable(bantrel.input_path)) {
        console_printf("\nERROR: read permission denied: %s\n", bantrel.input_path);
        exit(1);
    }
}

// Sets the output path from the arguments or from the input (the name /H
// and /M fall back on). Returns false after printing why it cannot be used.
bool name_output(bool output_given)
{
    if (output_given) {
        bantrel.naming_mode = NAMING_GIVEN;
        if (platform_file_exists(bantrel.output_path) &&
            !platform_file_writable(bantrel.output_path)) {
            console_printf("\nERROR: write permission denied: %s\n", bantrel.output_path);
            return false;
        }
    } else {
        memcpy(bantrel.output_path, bantrel.input_path, sizeof bantrel.output_path);
        if (platform_replace_extension(bantrel.output_path, sizeof bantrel.output_path, "pha") !=
            0) {
            console_printf("\nERROR: unable to open: %s\n", bantrel.input_path);
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    platform_ignore_sigpipe();
    printf("BANTREL - Win32 Version %s\n\n", BANTREL_VERSION);
    bantrel.naming_mode = NAMING_DEFAULT;
    bool input_given = false;
    bool output_given = false;
    for (int i = 1; i < argc; i++) {
        if (platform_is_switch(argv[i])) {
            apply_switch(argv[i]);
        } else if (!input_given) {
            take_input(argv[i]);
            input_given = true;
        } else if (!output_given) {
            // A name that cannot be expanded counts as not given.
            output_given = platform_full_path(bantrel.output_path, sizeof bantrel.output_path,
                                              argv[i]) == 0;
        }
    }
    if (!input_given)
        phase_list_usage();
    int status = name_output(output_given) && write_phase_list() ? 0 : 1;
    if (platform_flush(stdout) != 0)
        status = 1;
    return status;
}
