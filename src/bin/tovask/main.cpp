// TOVASK start-up: banner, defaults, switches and file names, the same-file
// test, then the one conversion and its exit code.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "paths.h"
#include "textio.h"
#include "tovask.h"

TovaskSettings tovask;

namespace {

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void print_usage(void)
{
    printf("Usage: TOVASK [switches] inputfile [outputfile] [switches]\n\n");
    printf("Switches:\n");
    printf("   /N  = No data, extract structs only. (OFF)\n");
    printf("   /C  = Extract comment structs only. (OFF)\n");
    printf("   /Q  = Quiet, no verbose output. (VERBOSE)\n");
    printf("  (/DM)= Use month/day format for date/time.\n");
    printf("   /DJ = Use day-of-year (\"Julian day\") format for date/time.\n");
    printf("   /DU = Use unformatted date/time, seconds since 01/01/70 00:00:00.000.\n\n");
    printf("   inputfile  = SUDS 1.x input data data file to convert.\n");
    printf("   outputfile = ASCII output file, if omitted, output to stdout.\n\n");
    printf("[] = optional, () = default.\n");
    printf("Arguments are not case sensitive.\n");
    exit(1);
}

// Applies one switch argument.
void apply_switch(const char *arg)
{
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
    case 'C':
        tovask.comments_only = 1;
        break;
    case 'N':
        tovask.no_data = 1;
        break;
    case 'Q':
        tovask.verbose = 0;
        break;
    case 'D':
        switch (toupper(static_cast<unsigned char>(arg[2]))) {
        case 'J':
            tovask.date_form = DATE_FORM_DAY_OF_YEAR;
            break;
        case 'M':
            tovask.date_form = DATE_FORM_MONTH_DAY;
            break;
        case 'U':
            tovask.date_form = DATE_FORM_UNFORMATTED;
            break;
        default:
            break;
        }
        break;
    default:
        fprintf(stderr, "WARNING: Unrecognized command line switch: %s\n", arg);
        break;
    }
}

}  // namespace

// The program: returns the exit code, 0 after a complete conversion.
int tovask_main(int argc, char **argv)
{
    printf("TOVASK - Win32 Version %s\n\n", "2.90");
    tovask.verbose = 1;
    tovask.no_data = 0;
    tovask.comments_only = 0;
    tovask.date_form = DATE_FORM_MONTH_DAY;
    tovask.input_path = "";
    tovask.output_path = "";

    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i]))
            apply_switch(argv[i]);
        else if (tovask.input_path[0] == '\0')
            tovask.input_path = argv[i];
        else if (tovask.output_path[0] == '\0')
            tovask.output_path = argv[i];
        else
            fprintf(stderr, "WARNING: Unrecognized command line argument: %s\n", argv[i]);
    }
    if (tovask.input_path[0] == '\0')
        print_usage();
    // One file under two names (./a.sud, a link) is caught by its inode,
    // before the output is opened and emptied.
    if (tovask.output_path[0] != '\0' &&
        (strcmp(tovask.input_path, tovask.output_path) == 0 ||
         platform_same_file(tovask.input_path, tovask.output_path))) {
        fprintf(stderr, "ERROR: input and output file cannot be the same file!\n");
        print_usage();
    }
    return convert_structs() ? 0 : 1;
}

int main(int argc, char **argv)
{
    // A closed pipe must show as a write error, not end the program silently.
    platform_ignore_sigpipe();
    return tovask_main(argc, argv);
}
