// KELTRA start-up: banner, switches and file names, the overwrite question,
// the /I time, then the analysis, the window, the one-hour question and the
// trimming. The work itself lives in analyze.cpp, window.cpp and trim.cpp.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "keltra.h"
#include "keys.h"
#include "paths.h"

namespace {

const char KELTRA_VERSION[] = "2.90";

const char *const USAGE_LINES[] = {
    "Usage: KELTRA [switches] inputfile(s)... outputfile [switches]\n\n",
    "Switches:\n",
    "   /MIN  = Only data common to all traces written to output file.\n",
    "  (/MAX) = All trace data written, short traces padded.\n",
    "   /Idatetime = Absolute IST, \"MM,DD,YY,HH,MM,SS.SSS\" or \"YY,JJJ,HH,MM,SS.SSS\"\n",
    "       depending on /D switch, commas may be replaced with any non-digit.\n",
    "   /Jn   = Jump, IST = earliest IST + n seconds.\n",
    "   /Ln   = Absolute length, n seconds relative to IST.\n",
    "   /Mn   = IST = next minute evenly divisible by n, length = n minutes.\n\n",
    "   /Df   = Date format: (f=M=month/day), f=J=Julian day or day-of-year.\n",
    "   /Pn   = Padding sample value = n. (0)\n",
    "   /Bn   = Baseline, mean value of n seconds subtracted from all samples. (0)\n",
    "   /Tn   = Taper n seconds, implies /P0 and /Bn if not explicitly specified.(0)\n",
    "   /N    = No warning if output file exists. (WARN)\n\n",
    "   inputfile(s) may be wildcarded, outputfile must be last filename\n",
    "   on command line.  Switches may appear at any position.\n\n",
    "[] = optional, () = default.\n",
    "Arguments are not case sensitive.\n",
};

// A number in a switch that does not fit its setting ends the run here.
[[noreturn]] void bad_switch_number(const char *arg)
{
    printf("ERROR: Bad number in command line switch: %s\n\n", arg);
    trimmer_usage();
}

// /M value: blanks skipped, then decimal digits up to the first other
// character (0 when there are none). Returns false when it passes 32767.
bool read_minutes(const char *text, int16_t *minutes)
{
    while (*text == ' ' || *text == '\t')
        ++text;
    int32_t value = 0;
    for (; isdigit(static_cast<unsigned char>(*text)); ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT16_MAX)
            return false;
    }
    *minutes = static_cast<int16_t>(value);
    return true;
}

// Leading integer of text (0 when there is none). Returns false when it does
// not fit 32 bits.
bool read_integer(const char *text, int32_t *value)
{
    errno = 0;
    long number = strtol(text, nullptr, 10);
    if (errno == ERANGE || number < INT32_MIN || number > INT32_MAX)
        return false;
    *value = static_cast<int32_t>(number);
    return true;
}

// Leading real number of text (0 when there is none). Returns false for an
// infinite or NaN value.
bool read_real(const char *text, double *value)
{
    double number = strtod(text, nullptr);
    if (!std::isfinite(number))
        return false;
    *value = number;
    return true;
}

// Reads a real number into a float setting; refuses what a float cannot hold.
bool read_seconds(const char *text, float *value)
{
    double number = 0.0;
    if (!read_real(text, &number) || !std::isfinite(static_cast<float>(number)))
        return false;
    *value = static_cast<float>(number);
    return true;
}

// /B and /T: seconds that may not be negative. A negative value prints
// negative_message (with the value) and the usage text.
void read_nonnegative_seconds(const char *arg, const char *negative_message, float *seconds)
{
    if (!read_seconds(arg + 2, seconds))
        bad_switch_number(arg);
    if (*seconds < 0.0f) {
        printf(negative_message, static_cast<double>(*seconds));
        trimmer_usage();
    }
}

void read_switch(const char *arg)
{
    const char *value = arg + 2;
    TrimSettings &settings = trim_settings;
    switch (toupper(static_cast<unsigned char>(arg[1]))) {
    case 'M':
        // MAX and MIN count in upper case only; anything else is a minute count.
        if (strncmp(arg + 1, "MAX", 3) == 0) {
            settings.ist_seed = -WINDOW_UNSET;
            settings.lst_seed = WINDOW_UNSET;
        } else if (strncmp(arg + 1, "MIN", 3) == 0) {
            settings.ist_seed = WINDOW_UNSET;
            settings.lst_seed = -WINDOW_UNSET;
        } else if (!read_minutes(value, &settings.minutes)) {
            bad_switch_number(arg);
        }
        break;
    case 'I':
        settings.ist_text = value;
        break;
    case 'J':
        if (!read_real(value, &settings.jump))
            bad_switch_number(arg);
        break;
    case 'L':
        if (!read_real(value, &settings.length))
            bad_switch_number(arg);
        break;
    case 'D': {
        int letter = toupper(static_cast<unsigned char>(*value));
        if (letter == 'J')
            settings.date_format = 10;
        else if (letter == 'M')
            settings.date_format = 4;
        break;
    }
    case 'P':
        if (!read_integer(value, &settings.pad_value))
            bad_switch_number(arg);
        break;
    case 'B':
        read_nonnegative_seconds(arg, "ERROR: Baseline seconds must be positive: %f\n\n",
                                 &settings.baseline_seconds);
        break;
    case 'T':
        read_nonnegative_seconds(arg, "ERROR: Taper seconds must be positive: %f\n\n",
                                 &settings.taper_seconds);
        break;
    case 'N':
        settings.no_overwrite_question = true;
        break;
    default:
        printf("WARNING: Unrecognized command line switch: %s\n\n", arg);
        break;
    }
}

// Expands name to a full path and appends it to the file names. Returns
// false after printing the error.
bool add_file_name(const char *name)
{
    static char full_path[PLATFORM_PATH_MAX];
    if (platform_full_path(full_path, sizeof full_path, name) != 0) {
        trim_error("ERROR: Bad file name: %s\n", name);
        return false;
    }
    TrimSettings &settings = trim_settings;
    char **grown = static_cast<char **>(
        realloc(settings.file_names, (settings.file_count + 1) * sizeof(char *)));
    char *copy = grown ? strdup(full_path) : nullptr;
    if (grown)
        settings.file_names = grown;
    if (copy == nullptr) {
        trim_error("ERROR: not enough memory!\n");
        return false;
    }
    settings.file_names[settings.file_count++] = copy;
    return true;
}

// Reads one key for a (Y/n) question. Returns false for n or N; any other
// key, and the end of input (Enter), goes on.
bool answer_goes_on(void)
{
    int key = platform_read_key();
    if (key == 0)
        platform_read_key();  // the scan code of a function or cursor key
    return key != 'n' && key != 'N';
}

// Reads the answer to the overwrite question. Returns true to overwrite;
// false after n or N, and after the error when no answer came: the end of
// input, Ctrl-D typed at a terminal (its end of input) or ESC may not cost
// the file.
bool overwrite_confirmed(void)
{
    int key = platform_read_key();
    if (key == 0)
        platform_read_key();  // the scan code of a function or cursor key
    if (key == 'n' || key == 'N')
        return false;
    if (platform_input_ended() || key == PLATFORM_KEY_CTRL_D || key == PLATFORM_KEY_ESC) {
        trim_error("\nERROR: No answer, output file left as it is: %s\n", trim_output_path());
        return false;
    }
    return true;
}

// The output must not be one of the inputs: it is created empty later.
bool output_differs_from_inputs(void)
{
    const char *output = trim_output_path();
    for (int32_t i = 0; i < trim_input_count(); ++i) {
        if (platform_same_file(trim_settings.file_names[i], output)) {
            trim_error(PLATFORM_SAME_FILE_MESSAGE, output);
            trim_error("\n");
            return false;
        }
    }
    return true;
}

// Parses the /I text into the absolute IST. Returns false after printing
// the time library's message.
bool parse_absolute_ist(void)
{
    TrimSettings &settings = trim_settings;
    suds_message[0] = '\0';
    int16_t month_day = settings.date_format == 10 ? 0 : 1;
    double ist = parse_time(settings.ist_text, month_day);
    if (suds_message[0] != '\0') {
        trim_error("%s\n", suds_error_text());
        return false;
    }
    settings.absolute_ist = ist;
    return true;
}

}  // namespace

// Start-up of KELTRA; returns the exit code (the usage text exits itself).
int keltra_main(int argc, char **argv)
{
    printf("KELTRA - Win32 Version %s\n\n", KELTRA_VERSION);

    TrimSettings &settings = trim_settings;
    settings.ist_seed = -WINDOW_UNSET;
    settings.lst_seed = WINDOW_UNSET;
    settings.absolute_ist = -WINDOW_UNSET;
    settings.jump = -WINDOW_UNSET;
    settings.length = -WINDOW_UNSET;
    settings.date_format = 4;

    if (argc < 2)
        trimmer_usage();
    for (int i = 1; i < argc; ++i) {
        if (platform_is_switch(argv[i]))
            read_switch(argv[i]);
        else if (!add_file_name(argv[i]))
            return 1;
    }
    if (settings.file_count < 2)
        trimmer_usage();
    if (!output_differs_from_inputs())
        return 1;

    if (platform_file_exists(trim_output_path()) && !settings.no_overwrite_question) {
        trim_error("Output file: %s, exists, overwrite? (Y/n) ", trim_output_path());
        if (!overwrite_confirmed())
            return 1;
        fprintf(stderr, "\n\n");
    }
    if (settings.ist_text != nullptr && !parse_absolute_ist())
        return 1;
    if (!analyze_inputs() || !compute_time_window())
        return 1;
    if (!(window_lst > window_ist)) {
        trim_error("ERROR: No data in range, IST >= LST!");
        return 1;
    }
    if (!check_traces_in_window())
        return 1;
    if (window_lst - window_ist > 3600.0) {
        trim_error("WARNING: Output trace longer than 1 hour, continue? (Y/n) ");
        if (!answer_goes_on())
            return 1;
        fprintf(stderr, "\n");
    }
    return trim_inputs() ? 0 : 1;
}

void trimmer_usage(void)
{
    for (const char *line : USAGE_LINES)
        fputs(line, stdout);
    fflush(stdout);
    exit(1);
}

int main(int argc, char **argv)
{
    return keltra_main(argc, argv);
}
