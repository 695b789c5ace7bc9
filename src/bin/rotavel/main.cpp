// ROTAVEL start-up: banner, defaults, switches, input file and station, the
// plotting library with quorvel.ini, then the one drum plot and its exit code.
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "console_printf.h"
#include "paths.h"
#include "rotavel.h"
#include "vexil.h"

DrumSettings drum_settings;

namespace {

constexpr int16_t DEFAULT_PLOT_MODE = VEXIL_MODE_SCREEN;
constexpr int16_t DATE_FORMAT_DAY_OF_YEAR = 10;
constexpr int16_t DATE_FORMAT_MONTH_DAY = 4;

void set_defaults(void)
{
    DrumSettings &s = drum_settings;
    s.start_time = SUDS_UNSET_TIME;
    s.line_seconds = 900.0;
    s.lines_per_sheet = 96;
    s.magnification = 1.0f;
    s.counts_flag = 0;
    s.no_decimation_flag = 0;
    s.plot_mode = DEFAULT_PLOT_MODE;
    s.date_format = DATE_FORMAT_DAY_OF_YEAR;
    s.baseline_flag = 1;
    s.input_path[0] = '\0';
    s.station_text[0] = '\0';
}

// /L: a positive number of seconds within the drawable range.
void set_line_length(const char *text)
{
    double value = strtod(text, nullptr);
    if (!(value > 0.0)) {
        printf("ERROR: Line length seconds must be positive: %lf\n\n", value);
        print_drum_usage();
    }
    if (!(value >= DRUM_MIN_LINE_SECONDS && value <= DRUM_MAX_LINE_SECONDS)) {
        printf("ERROR: Line length seconds out of range: %s\n\n", text);
        print_drum_usage();
    }
    drum_settings.line_seconds = value;
}

// /M: a positive finite single.
void set_magnification(const char *text)
{
    float value = strtof(text, nullptr);
    if (!(value > 0.0f)) {
        printf("ERROR: Magnification must be positive: %f\n\n", static_cast<double>(value));
        print_drum_usage();
    }
    if (!std::isfinite(value)) {
        printf("ERROR: Magnification out of range: %s\n\n", text);
        print_drum_usage();
    }
    drum_settings.magnification = value;
}

// /T: a positive count of rows that fits 16 bits.
void set_lines_per_sheet(const char *text)
{
    long value = strtol(text, nullptr, 10);
    if (value > INT16_MAX) {
        printf("ERROR: Number of traces out of range: %s\n\n", text);
        print_drum_usage();
    }
    if (value <= 0) {
        int shown = value < INT_MIN ? INT_MIN : static_cast<int>(value);
        printf("ERROR: Number of traces must be positive: %d\n\n", shown);
        print_drum_usage();
    }
    drum_settings.lines_per_sheet = static_cast<int16_t>(value);
}

void set_plot_mode(const char *text)
{
    long value = strtol(text, nullptr, 10);
    if (value < VEXIL_MODE_SCREEN || value > VEXIL_MODE_FILE) {
        long shown = value < INT_MIN ? INT_MIN : (value > INT_MAX ? INT_MAX : value);
        printf("WARNING: Plot mode out of range: %d setting default...\n\n", static_cast<int>(shown));
        drum_settings.plot_mode = DEFAULT_PLOT_MODE;
        return;
    }
    drum_settings.plot_mode = static_cast<int16_t>(value);
}

// /S, read in the date format in force. parse_time gives 0.0 for a bad date
// as for 1970-01-01, so its message tells the two apart.
void set_start_time(const char *text)
{
    suds_message[0] = '\0';
    EpochTime value = parse_time(text, drum_settings.date_format == DATE_FORMAT_MONTH_DAY);
    if (suds_message[0] != '\0') {
        printf("ERROR: Invalid start time: %s\n%s\n\n", text, suds_error_text());
        print_drum_usage();
    }
    drum_settings.start_time = value;
}

void apply_switch(const char *arg)
{
    const char *value = arg + 2;
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
    case 'C':
        drum_settings.counts_flag = 1;
        break;
    case 'D':
        if (toupper(static_cast<unsigned char>(arg[2])) == 'M')
            drum_settings.date_format = DATE_FORMAT_MONTH_DAY;
        break;
    case 'L':
        set_line_length(value);
        break;
    case 'M':
        set_magnification(value);
        break;
    case 'N':
        drum_settings.baseline_flag = 0;
        break;
    case 'P':
        set_plot_mode(value);
        break;
    case 'S':
        set_start_time(value);
        break;
    case 'T':
        set_lines_per_sheet(value);
        break;
    case 'X':
        drum_settings.no_decimation_flag = 1;
        break;
    default:
        printf("WARNING: Unrecognized command line switch: %s\n\n", arg);
        break;
    }
}

// The first plain argument: the input file, which must exist and be readable.
void take_input_path(const char *arg)
{
    char *path = drum_settings.input_path;
    if (platform_full_path(path, sizeof drum_settings.input_path, arg) != 0) {
        console_printf("\nERROR: input file does not exist: %s\n", arg);
        exit(1);
    }
    if (!platform_file_exists(path)) {
        console_printf("\nERROR: input file does not exist: %s\n", path);
        exit(1);
    }
    if (!platform_file_readable(path)) {
        console_printf("\nERROR: read permission denied: %s\n", path);
        exit(1);
    }
}

// quorvel.ini in the directory SUDS_ETC names, else (unset or empty) in the
// current directory. Returns 0, or -1
// when the directory name is too long for a path.
int make_ini_path(char *out, size_t size)
{
    const char *etc = getenv("SUDS_ETC");
    int length = etc != nullptr && etc[0] != '\0' ? snprintf(out, size, "%s/quorvel.ini", etc)
                                                : snprintf(out, size, "quorvel.ini");
    return length > 0 && static_cast<size_t>(length) < size ? 0 : -1;
}

}  // namespace

void print_drum_usage(void)
{
    printf("Usage: ROTAVEL [switches] InputFilespec StationID [switches]\n\n");
    printf("Switches:\n");
    printf("   /Sdatetime = Start time, \"MM,DD,YY,HH,MM,SS.SSS\" or \"YY,JJJ,HH,MM,SS.SSS\"\n");
    printf("       depending on /D switch, commas may be replaced with any non-digit.\n");
    printf("   /Ln = Length of single trace in seconds. (900, 15 min)\n");
    printf("   /Tn = Number of traces on each sheet. (96)\n");
    printf("   /Mn = Amplitude magnification multiplier. (1)\n");
    printf("   /C  = Force amplitude unit to counts (volts if data is avail.)\n");
    printf("   /X  = Perform no decimation while plotting. (DECIMATE)\n");
    printf("   /Pn = Plot mode: (1)=screen only, 2=screen & hardcopy, 3=hardcopy only.\n");
    printf("   /Df = Date format: f=('J')=Julian day or day-of-year, f='M'=month/day.\n");
    printf("   /N  = No baseline removal.\n");
    printf("\n");
    printf("[] = optional, () = default.\n");
    printf("Arguments are not case sensitive.\n");
    exit(1);
}

// The program: returns the exit code, 0 after a complete plot (printed or
// queued in plot modes 2 and 3).
int rotavel_main(int argc, char **argv)
{
    printf("ROTAVEL - Win32 Version %s\n\n", "2.90");
    set_defaults();
    if (argc < 2)
        print_drum_usage();

    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i]))
            apply_switch(argv[i]);
        else if (drum_settings.input_path[0] == '\0')
            take_input_path(argv[i]);
        else
            snprintf(drum_settings.station_text, sizeof drum_settings.station_text, "%s", argv[i]);
    }
    if (drum_settings.station_text[0] == '\0' || drum_settings.input_path[0] == '\0')
        print_drum_usage();

    char ini_path[PLATFORM_PATH_MAX];
    if (make_ini_path(ini_path, sizeof ini_path) != 0) {
        console_printf("\nERROR: SUDS_ETC path too long: %s\n", getenv("SUDS_ETC"));
        return 1;
    }
    if (!vexil_init(ini_path))
        return 1;
    vexil_set_title("Rotavel");
    if (!run_drum_plot())
        return 1;
    // A sheet that could not be printed or queued is a failed run; the
    // plotting library has said why.
    return vexil_plot_outcome() == 1 ? 0 : 1;
}

int main(int argc, char **argv)
{
    return rotavel_main(argc, argv);
}
