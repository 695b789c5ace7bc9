// PELARO: converts every channel of a SUDS waveform file into a MATLAB
// version 4 MAT file. Start-up only: banner, usage, the input checks and the
// one conversion.
#include <cstdio>
#include <cstdlib>

#include "console_printf.h"
#include "pelaro.h"
#include "textio.h"

namespace {

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void print_usage(void)
{
    printf("Usage: PELARO InputFileSpec\n");
    printf("\n");
    printf("Switches:\n");
    printf("   None.\n");
    printf("\n");
    printf("Arguments:\n");
    printf("   InputFileSpec = name of the SUDS data file to convert.\n");
    printf("\n");
    printf("Output files are created in the current working directory\n");
    exit(1);
}

}  // namespace

int main(int argc, char **argv)
{
    platform_ignore_sigpipe();
    printf("SUDS to MATLAB Version 4 MAT-File Format conversion - Version %s\n\n",
           PELARO_VERSION);
    if (argc < 2 || argv[1][0] == '?')
        print_usage();
    // A name that cannot be expanded leaves the path empty, reported below.
    platform_full_path(pelaro.input_path, sizeof pelaro.input_path, argv[1]);
    if (!platform_file_exists(pelaro.input_path)) {
        console_printf("\nERROR: input file does not exist: %s\n", pelaro.input_path);
        return 1;
    }
    if (!platform_file_readable(pelaro.input_path)) {
        console_printf("\nERROR: read permission denied: %s\n", pelaro.input_path);
        return 1;
    }
    int status = write_mat_files() ? 0 : 1;
    if (platform_flush(stdout) != 0)
        status = 1;
    return status;
}
