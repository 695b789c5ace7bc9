// KORVEN start-up: banner, defaults, the [KORVEN] settings of quorvel.ini,
// then the command line (so switches win), the usage text, and the run in
// run.cpp. Response spectra of one station's trace, plotted log-log.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "korven.h"
#include "paths.h"
#include "switch_value.h"

namespace {

constexpr char INI_FILE_NAME[] = "quorvel.ini";

const char *const USAGE_LINES[] = {
    "Usage: KORVEN [switches] sudsfilespec stationname [switches]\n\n",
    "Switches:\n",
    "   /Pn    - Plot mode: 1=screen, 2=both, 3=hardcopy. (2)\n",
    "   /D     - Differentiate waveform before computing response (NO)\n",
    "   /Bn    - Remove baseline (DC offset) of n samples. (200)\n",
    "   /Rn    - Response spectra type:\n",
    "      /R0    - Relative displacement response.\n",
    "      /R1    - Relative velocity response.\n",
    "     (/R2)   - Pseudo-velocity response.\n",
    "      /R3    - Pseudo-acceleration response.\n\n",
    "   sudsfilespec - SUDS 1.4x data file\n",
    "   stationname  - Station/component identifier for waveform to process.\n\n",
    "[] = optional, () = default value.\n",
    "Returns exit code 1 if an error occurred, otherwise 0.\n",
    "Switches & args are not case-sensitive. Switches may appear in any order.\n",
};

// Prints the usage text to standard output.
void spectra_usage(void)
{
    for (const char *line : USAGE_LINES)
        fputs(line, stdout);
}

// quorvel.ini in the directory SUDS_ETC names, else in the current one. A
// path too long for the buffer is left empty: no INI file is read then.
void form_ini_path(SpectraSettings *settings)
{
    const char *etc = getenv("SUDS_ETC");
    int length = etc != nullptr
                     ? snprintf(settings->ini_path, sizeof settings->ini_path, "%s/%s", etc,
                                INI_FILE_NAME)
                     : snprintf(settings->ini_path, sizeof settings->ini_path, "%s",
                                INI_FILE_NAME);
    if (length < 0 || static_cast<size_t>(length) >= sizeof settings->ini_path)
        settings->ini_path[0] = '\0';
}

// Stores a switch value within [low, high], or the default after the
// switch's warning. /B checks the whole number, /P and /R its low 16 bits
// (their fields are 16-bit numbers).
int32_t ranged_switch_value(int32_t number, int32_t low, int32_t high, int32_t fallback,
                            const char *warning)
{
    if (number >= low && number <= high)
        return number;
    fputs(warning, stderr);
    return fallback;
}

enum SwitchResult { SWITCH_DONE, SWITCH_USAGE };

SwitchResult read_switch(const char *arg, SpectraSettings *settings)
{
    const char *value = arg + 2;
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
    case '?':
        return SWITCH_USAGE;
    case 'B':
        settings->baseline_samples =
            ranged_switch_value(switch_value_int32(value), 1, 32767, DEFAULT_BASELINE_SAMPLES,
                                "WARNING: /B switch: value out of range: 1-32767\n");
        break;
    case 'D':
        settings->differentiate = 1;
        break;
    case 'P':
        settings->plot_mode = static_cast<int16_t>(
            ranged_switch_value(switch_value_int16(value), 1, 3, DEFAULT_PLOT_MODE,
                                "WARNING: /P switch: value out of range: 1-3\n"));
        break;
    case 'R':
        settings->spectrum_type = static_cast<int16_t>(
            ranged_switch_value(switch_value_int16(value), 0, 3, DEFAULT_SPECTRUM_TYPE,
                                "WARNING: /R switch: value out of range: 0-3\n"));
        break;
    default:
        break;
    }
    return SWITCH_DONE;
}

// The first plain argument is the input file, every later one the station.
// Returns false after the error for a name whose full path cannot be formed.
bool read_plain_argument(const char *arg, SpectraSettings *settings)
{
    if (settings->input_path[0] == '\0') {
        if (platform_full_path(settings->input_path, sizeof settings->input_path, arg) != 0) {
            fprintf(stderr, "\nERROR: Bad file name: %s\n", arg);
            return false;
        }
        return true;
    }
    snprintf(settings->station, sizeof settings->station, "%s", arg);
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    static SpectraSettings settings;
    printf("KORVEN - Version %s\n\n", KORVEN_VERSION);
    set_default_settings(&settings);
    form_ini_path(&settings);
    read_spectra_settings(&settings);

    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i])) {
            if (read_switch(argv[i], &settings) == SWITCH_USAGE) {
                spectra_usage();
                return 0;
            }
        } else if (!read_plain_argument(argv[i], &settings)) {
            return 1;
        }
    }
    if (settings.input_path[0] == '\0' || settings.station[0] == '\0') {
        spectra_usage();
        return 0;
    }
    printf("Input file: %s\n", settings.input_path);
    printf("Station:    %s\n\n", settings.station);
    return korven_run(&settings);
}
