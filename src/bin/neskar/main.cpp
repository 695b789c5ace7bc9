// NESKAR start-up: banner, defaults, switches and the input name, the
// [NESKAR] settings, the display set-up, then the one run and its exit code.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "cmdline.h"
#include "neskar.h"
#include "textio.h"
#include "vexil.h"

namespace {

// Prints the usage text and ends the program with exit code 1.
[[noreturn]] void picker_usage(void)
{
    printf("Usage: NESKAR [switches] InputFilespec [switches]\n\n");
    printf("Switches:\n");
    printf("   /A - Pick all traces (verticals only)\n");
    printf("   /D - Display waveforms on screen\n");
    printf("\n");
    printf("[] = optional, () = default.\n");
    printf("Arguments are not case sensitive.\n");
    exit(1);
}

// The plot mode of "/P<n>": 0 to 3 as given, anything else (also a number
// too large for an int) 1; no digits read as 0.
int16_t plot_mode_value(const char *text)
{
    errno = 0;
    long mode = strtol(text, nullptr, 10);
    if (errno != 0 || mode < 0 || mode > VEXIL_MODE_FILE)
        return VEXIL_MODE_SCREEN;
    return static_cast<int16_t>(mode);
}

// Applies one switch; returns 1 when it was /A (applied after the INI).
int apply_switch(const char *arg)
{
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
    case 'A':
        return 1;
    case 'D':
        picker_settings.display_flag = 1;
        break;
    case 'P':
        picker_settings.plot_mode = plot_mode_value(arg + 2);
        break;
    default:
        printf("WARNING: Unrecognized command line switch: %s\n\n", arg);
        break;
    }
    return 0;
}

// Builds the path of quorvel.ini in SUDS_ETC, else the current directory.
// A directory too long for a path buffer leaves the empty path, which the
// INI reader reports as a file it cannot open.
void make_ini_path(char *ini_path, size_t size)
{
    const char *etc = getenv("SUDS_ETC");
    int length = etc != nullptr ? snprintf(ini_path, size, "%s/quorvel.ini", etc)
                                : snprintf(ini_path, size, "quorvel.ini");
    if (length < 0 || static_cast<size_t>(length) >= size)
        ini_path[0] = '\0';
}

}  // namespace

// The program: returns the exit code, 0 after a complete run.
int neskar_main(int argc, char **argv)
{
    set_picker_defaults();
    printf("NESKAR - Win32 Version %s\n\n", "2.90");
    if (argc < 2)
        picker_usage();

    int all_components = 0;
    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i])) {
            all_components |= apply_switch(argv[i]);
        } else if (picker_settings.input_path[0] == '\0') {
            // A name whose full path does not fit counts as no name.
            platform_full_path(picker_settings.input_path, sizeof picker_settings.input_path,
                               argv[i]);
        }
    }
    if (picker_settings.input_path[0] == '\0')
        picker_usage();

    static char ini_path[PLATFORM_PATH_MAX];
    make_ini_path(ini_path, sizeof ini_path);
    read_picker_ini(ini_path);
    if (all_components)
        picker_settings.verticals_only = 0;

    if (picker_settings.display_flag) {
        if (!vexil_init(ini_path))
            return 1;
        vexil_set_title("Neskar");
        vexil_set_hardcopy(1);
        vexil_window(0.0f, 0.0f, 10.0f, 8.0f);
    }

    pick_timestamp = static_cast<int32_t>(time_now() + 0.5);
    if (!run_picker())
        return 1;
    // Picks saved but a plot not printed or kept still fails the run.
    return picker_display_succeeded() ? 0 : 1;
}

int main(int argc, char **argv)
{
    platform_ignore_sigpipe();
    return neskar_main(argc, argv);
}
