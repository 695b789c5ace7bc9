// The [NESKAR] section of quorvel.ini: one table row per key, matched as a
// prefix of the upper-cased line in table order. Values that are not finite
// numbers, or do not fit their field, are refused with a warning; so are
// trigger and detrigger ratios that the display could not draw.
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "neskar.h"

namespace {

enum IniKeyKind { KEY_FLOAT, KEY_RATIO, KEY_INT16, KEY_FLAG };

struct IniKey {
    const char *name;
    IniKeyKind kind;
    float PickerSettings::*float_field;
    int16_t PickerSettings::*int16_field;
    char PickerSettings::*flag_field;
};

const IniKey picker_ini_keys[] = {
    {"SETTLE_TIME", KEY_FLOAT, &PickerSettings::settle_time, nullptr, nullptr},
    {"HIGH_PASS", KEY_FLOAT, &PickerSettings::high_pass, nullptr, nullptr},
    {"D_WEIGHT", KEY_FLOAT, &PickerSettings::d_weight, nullptr, nullptr},
    {"SHORT_TERM_AVG", KEY_FLOAT, &PickerSettings::short_term_avg, nullptr, nullptr},
    {"LONG_TERM_AVG", KEY_FLOAT, &PickerSettings::long_term_avg, nullptr, nullptr},
    {"TRIGGER_RATIO", KEY_RATIO, &PickerSettings::trigger_ratio, nullptr, nullptr},
    {"DETRIGGER_RATIO", KEY_RATIO, &PickerSettings::detrigger_ratio, nullptr, nullptr},
    {"MINIMUM_LENGTH", KEY_FLOAT, &PickerSettings::minimum_length, nullptr, nullptr},
    {"LTA_HOLD", KEY_FLAG, nullptr, nullptr, &PickerSettings::lta_hold},
    {"WEIGHTING_WINDOW", KEY_FLOAT, &PickerSettings::weighting_window, nullptr, nullptr},
    {"WEIGHT_0", KEY_FLOAT, &PickerSettings::weight_0, nullptr, nullptr},
    {"WEIGHT_1", KEY_FLOAT, &PickerSettings::weight_1, nullptr, nullptr},
    {"WEIGHT_2", KEY_FLOAT, &PickerSettings::weight_2, nullptr, nullptr},
    {"WEIGHT_3", KEY_FLOAT, &PickerSettings::weight_3, nullptr, nullptr},
    {"CODA_RATIO", KEY_FLOAT, &PickerSettings::coda_ratio, nullptr, nullptr},
    {"CODA_WEIGHT", KEY_INT16, nullptr, &PickerSettings::coda_weight, nullptr},
    {"VERTICALS_ONLY", KEY_FLAG, nullptr, nullptr, &PickerSettings::verticals_only},
};

// Reads the decimal number at the start of value as the INI convention does:
// no number at all gives 0. Returns 1, or 0 for a value that is not a finite
// number or lies outside [low, high].
int ini_number(const char *value, double low, double high, double *number)
{
    char *end = nullptr;
    double parsed = strtod(value, &end);
    if (end == value) {
        *number = 0.0;
        return 1;
    }
    if (!std::isfinite(parsed) || parsed < low || parsed > high)
        return 0;
    *number = parsed;
    return 1;
}

// Reads the decimal integer at the start of value: digits up to the first
// other character, so "1E1" is 1 and "2.7" is 2; no number at all gives 0.
// Returns 1, or 0 for a value outside [low, high].
int ini_integer(const char *value, long low, long high, long *number)
{
    errno = 0;
    long parsed = strtol(value, nullptr, 10);
    if (errno == ERANGE || parsed < low || parsed > high)
        return 0;
    *number = parsed;
    return 1;
}

// A trigger or detrigger ratio must be positive, and its display scale
// 3.5 / (3 x ratio) and the two threshold lines drawn with it and the other
// ratio in force must be finite: the display draws them.
bool ratio_usable(float PickerSettings::*field, double number)
{
    float ratio = static_cast<float>(number);
    if (!(ratio > 0.0f) || !std::isfinite(ratio_display_scale(ratio)))
        return false;
    PickerSettings trial = picker_settings;
    trial.*field = ratio;
    return ratio_lines_finite(trial.trigger_ratio, trial.detrigger_ratio) != 0;
}

// Applies one section line, already upper-cased, to the first key it begins
// with; other lines change nothing.
void apply_ini_line(char *line)
{
    for (const IniKey &key : picker_ini_keys) {
        if (strncmp(line, key.name, strlen(key.name)) != 0)
            continue;
        const char *value = ini_value(line, 1);
        double number = 0.0;
        long integer = 0;
        switch (key.kind) {
        case KEY_FLAG:
            picker_settings.*key.flag_field = value[0] == 'Y' ? 1 : 0;
            break;
        case KEY_FLOAT:
            if (ini_number(value, -FLT_MAX, FLT_MAX, &number))
                picker_settings.*key.float_field = static_cast<float>(number);
            else
                console_printf("\nWARNING: Bad value for %s in INI file, ignored: %s\n",
                               key.name, value);
            break;
        case KEY_RATIO:
            if (ini_number(value, -FLT_MAX, FLT_MAX, &number) &&
                ratio_usable(key.float_field, number))
                picker_settings.*key.float_field = static_cast<float>(number);
            else
                console_printf("\nWARNING: Bad value for %s in INI file, ignored: %s\n",
                               key.name, value);
            break;
        case KEY_INT16:
            if (ini_integer(value, INT16_MIN, INT16_MAX, &integer))
                picker_settings.*key.int16_field = static_cast<int16_t>(integer);
            else
                console_printf("\nWARNING: Bad value for %s in INI file, ignored: %s\n",
                               key.name, value);
            break;
        }
        return;
    }
}

}  // namespace

int16_t read_picker_ini(const char *ini_path)
{
    FILE *ini = fopen(ini_path, "r");
    if (ini == nullptr) {
        console_printf("\nWARNING: unable to open INI file: %s\n\n", ini_path);
        return 1;
    }
    char line[INI_LINE_SIZE];
    bool cut = false;
    int in_section = 0;
    while (ini_read_line(ini, line, &cut) >= 0) {
        str_upper(line);
        if (!in_section) {
            in_section = strncmp(line, "[NESKAR]", 8) == 0;
            continue;
        }
        if (line[0] == '#' || line[0] == ';')
            continue;
        if (cut) {
            char warning[INI_WARNING_SIZE];
            ini_format_cut_warning(warning, line);
            console_printf("%s", warning);
        }
        apply_ini_line(line);
        if (line[0] == '[')
            break;
    }
    fclose(ini);
    return 1;
}
