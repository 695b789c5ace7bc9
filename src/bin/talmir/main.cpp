// TALMIR start-up: defaults, the INI path from /I or SUDS_ETC, talmir.ini,
// the switches and the database argument, the check of the settings, the
// plotting library, then the display run. Prints no banner.
#include "display_run.h"
#include "map_settings.h"

#include "cmdline.h"
#include "console_printf.h"
#include "vexil.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool is_ini_switch(const char *arg)
{
    return platform_is_switch(arg) && (arg[1] == 'I' || arg[1] == 'i');
}

[[noreturn]] static void end_program(int code)
{
    fflush(stdout);
    exit(code);
}

// Joins SUDS_ETC and a file name; an over-long result ends the program.
static void set_etc_path(char *out, const char *etc, const char *name)
{
    int length = snprintf(out, MAP_PATH_SIZE, "%s/%s", etc, name);
    if (length < 0 || static_cast<size_t>(length) >= MAP_PATH_SIZE) {
        console_printf("ERROR: Path too long: %s/%s\n", etc, name);
        end_program(1);
    }
}

[[noreturn]] static void talmir_main(int argc, char **argv)
{
    // The display runs unattended for weeks with its output kept in a log:
    // each message line goes out as it is printed, not when a block fills
    // (standard error is unbuffered already).
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    set_default_map_settings();

    static char ini_path[MAP_PATH_SIZE];
    for (int i = 1; i < argc; i++)
        if (is_ini_switch(argv[i]) && !set_map_path(ini_path, argv[i] + 2))
            end_program(1);

    const char *etc = getenv("SUDS_ETC");
    if (etc != nullptr) {
        if (ini_path[0] == '\0')
            set_etc_path(ini_path, etc, "talmir.ini");
        set_etc_path(map_settings.event_database, etc, "talmir.evn");
    } else {
        if (ini_path[0] == '\0')
            snprintf(ini_path, sizeof ini_path, "talmir.ini");
        snprintf(map_settings.event_database, MAP_PATH_SIZE, "talmir.evn");
    }

    if (!read_map_ini(ini_path))
        end_program(1);

    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        if (!platform_is_switch(arg)) {
            if (!set_map_path(map_settings.event_database, arg))
                end_program(1);
            continue;
        }
        switch (arg[1]) {
        case '?':
            print_map_usage();
        case 'B':
        case 'b':
            map_settings.batch_mode = 1;
            break;
        case 'I':
        case 'i':
            break;
        default:
            console_printf("WARNING: Unrecognized command line switch: %s\n\n", arg);
            break;
        }
    }

    if (!check_map_settings())
        end_program(1);
    if (vexil_init(ini_path) == 0)
        end_program(1);
    vexil_set_title("Talmir");
    vexil_set_hardcopy(1);
    end_program(run_map_display() ? 0 : 1);
}

int main(int argc, char **argv)
{
    talmir_main(argc, argv);
}
