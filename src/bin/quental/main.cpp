// QUENTAL: appends the first event of a PRT hypocentre printout to a SUDS
// file as one Origin. Start-up only: banner, arguments, the derived SUDS
// name, one conversion.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "paths.h"
#include "quental.h"
#include "suds.h"

QuentalPaths quental_paths;

namespace {

const char QUENTAL_VERSION[] = "2.90";

// The SUDS name beside the printout: its extension becomes "suds" (or
// ".suds" is added) and the file name, not its directories, is upper-cased.
bool derive_suds_path(void)
{
    char *path = quental_paths.suds;
    memcpy(path, quental_paths.printout, sizeof quental_paths.suds);
    if (platform_replace_extension(path, sizeof quental_paths.suds, "suds") != 0)
        return false;
    char *slash = strrchr(path, '/');
    str_upper(slash != nullptr ? slash + 1 : path);
    return true;
}

}  // namespace

void prt_reader_usage(void)
{
    printf("Usage: QUENTAL PRTfilespec SUDSfilespec\n\n");
    fflush(stdout);
    exit(1);
}

int quental_main(int argc, char **argv)
{
    fprintf(stderr, "QUENTAL - Win32 Version %s\n\n", QUENTAL_VERSION);
    if (argc < 2)
        prt_reader_usage();

    const char *names[2] = {nullptr, nullptr};
    int name_count = 0;
    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i]))
            printf("WARNING: Unrecognized command line switch: %s\n\n", argv[i]);
        else if (name_count < 2)
            names[name_count++] = argv[i];
    }
    if (names[0] == nullptr)
        prt_reader_usage();

    if (!platform_copy_path(quental_paths.printout, names[0])) {
        printf("\nERROR: unable to open: %s\n", names[0]);
        return 1;
    }
    bool named = names[1] != nullptr ? platform_copy_path(quental_paths.suds, names[1])
                                     : derive_suds_path();
    if (!named) {
        printf("\nERROR: unable to open: %s\n", names[1] != nullptr ? names[1] : names[0]);
        return 1;
    }
    if (platform_same_file(quental_paths.printout, quental_paths.suds)) {
        printf(PLATFORM_SAME_FILE_MESSAGE, quental_paths.suds);
        printf("\n");
        return 1;
    }
    int converted = convert_prt_origin();
    fflush(stdout);
    return converted ? 0 : 1;
}

int main(int argc, char **argv)
{
    return quental_main(argc, argv);
}
