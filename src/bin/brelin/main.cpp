// BRELIN start-up: banner, defaults, switches and file names expanded to
// full paths, the same-file test, then the one conversion and its exit code.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "brelin.h"
#include "cmdline.h"
#include "textio.h"

BrelinState brelin;

namespace {

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void ascii_reader_usage(void)
{
    printf("Usage: BRELIN [switches] inputfile outputfile [switches]\n\n");
    printf("Switches:\n");
    printf("   /X  = Kill comment structs. (OFF)\n\n");
    printf("   inputfile  = ASCII data file from TOVASK.\n");
    printf("   outputfile = SUDS 1.51 data file.\n\n");
    printf("[] = optional, () = default.\n");
    printf("Arguments are not case sensitive.\n");
    fflush(stdout);
    exit(1);
}

// Expands a file name argument into path; a name too long for the path
// buffers is refused, never cut.
void take_file_name(char *path, const char *arg)
{
    if (platform_full_path(path, PLATFORM_PATH_MAX, arg) != 0) {
        fprintf(stderr, "ERROR: unable to open: %s\n", arg);
        exit(1);
    }
}

}  // namespace

// The program: returns the exit code, 0 after a complete conversion.
int brelin_main(int argc, char **argv)
{
    fprintf(stderr, "BRELIN - Win32 Version %s\n\n", "2.90");
    brelin.input_path[0] = '\0';
    brelin.output_path[0] = '\0';
    brelin.kill_comments = 0;
    brelin.date_form = READ_DATE_MONTH_DAY;
    brelin.values_not_read = 0;

    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i])) {
            if (toupper(static_cast<unsigned char>(argv[i][1])) == 'X')
                brelin.kill_comments = 1;
            else
                fprintf(stderr, "WARNING: Unrecognized command line switch: %s\n", argv[i]);
        } else if (brelin.input_path[0] == '\0') {
            take_file_name(brelin.input_path, argv[i]);
        } else if (brelin.output_path[0] == '\0') {
            take_file_name(brelin.output_path, argv[i]);
        } else {
            fprintf(stderr, "WARNING: Unrecognized command line argument: %s\n", argv[i]);
        }
    }
    if (brelin.input_path[0] == '\0' || brelin.output_path[0] == '\0')
        ascii_reader_usage();
    // A link or another spelling of the input is caught by its inode, before
    // the output is created empty.
    if (strcmp(brelin.input_path, brelin.output_path) == 0 ||
        platform_same_file(brelin.input_path, brelin.output_path)) {
        fprintf(stderr, "ERROR: input and output cannot be the same file!\n");
        ascii_reader_usage();
    }
    return run_ascii_reader() ? 0 : 1;
}

int main(int argc, char **argv)
{
    platform_ignore_sigpipe();
    return brelin_main(argc, argv);
}
