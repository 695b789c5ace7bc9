// MORIVAN: converts a file of Mini-SEED records with Steim-1 data into SUDS
// event files. Start-up only: banner, arguments, log, one record loop.
#include <cstdio>
#include <cstring>

#include "morivan.h"
#include "paths.h"

namespace {

// The log lies beside the input: the input's extension (of its last path
// component) becomes ".LOG", or ".LOG" is appended. Returns false when the
// log would be the input itself; the conversion then runs without a log.
bool make_log_path(void)
{
    char *log = conversion_paths.log;
    memcpy(log, conversion_paths.input, sizeof conversion_paths.log);
    if (platform_replace_extension(log, sizeof conversion_paths.log, "LOG") != 0)
        return false;
    return strcmp(log, conversion_paths.input) != 0 &&
           !platform_same_file(log, conversion_paths.input);
}

}  // namespace

int morivan_main(int argc, char **argv)
{
    printf("\"Mini-SEED\" to SUDS conversion, Version %s\n\n", MORIVAN_VERSION);
    if (argc < 2) {
        printf("Usage: MORIVAN SeedFileName [OutputPath]\n");
        return 1;
    }
    if (!platform_copy_path(conversion_paths.input, argv[1]) ||
        !platform_file_exists(conversion_paths.input)) {
        printf("\nERROR: file does not exist: %s\n", argv[1]);
        return 1;
    }
    if (!platform_file_readable(conversion_paths.input)) {
        printf("\nERROR: read access denied: %s\n", conversion_paths.input);
        return 1;
    }
    const char *output = argc > 2 ? argv[2] : ".";
    char output_dot[PLATFORM_PATH_MAX + 2];
    snprintf(output_dot, sizeof output_dot, "%s/.", output);
    if (!platform_copy_path(conversion_paths.output, output) || !platform_file_exists(output_dot)) {
        printf("\nERROR: output dir (%s) does not exist\n", output);
        return 1;
    }

    if (make_log_path() && conversion_log_open(conversion_paths.log)) {
        char first_line[64];
        snprintf(first_line, sizeof first_line, "Mini-SEED to SUDS conversion, version %s\n\n",
                 MORIVAN_VERSION);
        conversion_log_only(first_line);
    }
    bool converted = convert_records();
    conversion_log_close();
    fflush(stdout);
    return converted ? 0 : 1;
}

int main(int argc, char **argv)
{
    return morivan_main(argc, argv);
}
