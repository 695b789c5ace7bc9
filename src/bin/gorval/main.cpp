// GORVAL: converts every channel of a SUDS waveform file into one GSE2.0
// file of WID2, DAT2 and CHK2 blocks. Start-up only: banner, usage, the
// input checks, the output name and the one conversion.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "gorval.h"
#include "textio.h"

namespace {

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void print_usage(void)
{
    printf("Usage: GORVAL inputfile\n\n");
    printf("   inputfile = Demultiplexed SUDS format waveform file.\n\n");
    printf("   Output files will be named inputbasename.GSE\n");
    exit(1);
}

// The output is the input with the extension of its last component
// replaced by gse (or gse appended). Returns false after printing why it
// cannot be used: too long, or the input itself.
bool name_output(void)
{
    memcpy(gorval.output_path, gorval.input_path, sizeof gorval.output_path);
    if (platform_replace_extension(gorval.output_path, sizeof gorval.output_path, "gse") != 0) {
        console_printf("\nERROR: Unable to open output file: %s\n", gorval.input_path);
        return false;
    }
    if (strcmp(gorval.output_path, gorval.input_path) == 0 ||
        platform_same_file(gorval.output_path, gorval.input_path)) {
        console_printf("\n");
        console_printf(PLATFORM_SAME_FILE_MESSAGE, gorval.output_path);
        console_printf("\n");
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    platform_ignore_sigpipe();
    printf("SUDS to GSE2.0 waveform segment conversion - Version %s\n\n", GORVAL_VERSION);
    if (argc < 2 || argv[1][0] == '?')
        print_usage();
    // A name that cannot be expanded leaves the path empty, reported below.
    platform_full_path(gorval.input_path, sizeof gorval.input_path, argv[1]);
    if (!platform_file_exists(gorval.input_path)) {
        console_printf("\nERROR: input file does not exist: %s\n", gorval.input_path);
        return 1;
    }
    if (!platform_file_readable(gorval.input_path)) {
        console_printf("\nERROR: read permission denied: %s\n", gorval.input_path);
        return 1;
    }
    int status = name_output() && convert_to_gse() ? 0 : 1;
    if (platform_flush(stdout) != 0)
        status = 1;
    return status;
}
