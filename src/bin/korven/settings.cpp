// KORVEN's settings: the built-in period and damping tables, the defaults of
// the settings record and the reader of the [KORVEN] section of quorvel.ini.
// The command line is read by main.cpp after this, so switches win.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "ini_line.h"
#include "korven.h"
#include "switch_value.h"

// The 94 default natural periods, seconds, shortest first.
float period_values[MAX_PERIODS] = {
    0.04f,  0.0425f, 0.045f, 0.0475f, 0.05f,                                     //
    0.055f, 0.06f,   0.065f, 0.07f,   0.075f, 0.08f, 0.085f, 0.09f, 0.095f, 0.10f,  //
    0.11f,  0.12f,   0.13f,  0.14f,   0.15f,  0.16f, 0.17f,  0.18f, 0.19f,  0.20f,  //
    0.22f,  0.24f,   0.26f,  0.28f,   0.30f,  0.32f, 0.34f,  0.36f, 0.38f,  0.40f,  //
    0.42f,  0.44f,   0.46f,  0.48f,   0.50f,                                     //
    0.55f,  0.60f,   0.65f,  0.70f,   0.75f,  0.80f, 0.85f,  0.90f, 0.95f,  1.0f,   //
    1.1f,   1.2f,    1.3f,   1.4f,    1.5f,   1.6f,  1.7f,   1.8f,  1.9f,   2.0f,   //
    2.2f,   2.4f,    2.6f,   2.8f,    3.0f,   3.2f,  3.4f,   3.6f,  3.8f,   4.0f,   //
    4.2f,   4.4f,    4.6f,   4.8f,    5.0f,                                      //
    5.5f,   6.0f,    6.5f,   7.0f,    7.5f,   8.0f,  8.5f,   9.0f,  9.5f,   10.0f,  //
    11.0f,  12.0f,   13.0f,  14.0f,   15.0f,                                     //
    17.5f,  20.0f,   25.0f,  30.0f,
};
int16_t num_periods = 94;

// The six default damping ratios, fractions of critical damping.
float damping_values[MAX_DAMPINGS] = {0.0f, 0.025f, 0.05f, 0.10f, 0.25f, 0.50f};
int16_t num_dampings = 6;

namespace {

constexpr char KORVEN_SECTION[] = "[KORVEN]";

enum KorvenKey {
    KEY_BASELINE,
    KEY_DSP_BASE_IO,
    KEY_HARDCOPY,
    KEY_DIFFERENTIATE,
    KEY_SPECTRA,
    KEY_DAMPING_VALUES,
    KEY_PERIOD_VALUES,
};

struct KorvenKeyEntry {
    const char *name;
    KorvenKey key;
};

// Tried in this order over each name's full length; the first match wins.
const KorvenKeyEntry korven_keys[] = {
    {"BASELINE", KEY_BASELINE},
    {"DSP_BASE_IO", KEY_DSP_BASE_IO},
    {"HARDCOPY", KEY_HARDCOPY},
    {"DIFFERENTIATE", KEY_DIFFERENTIATE},
    {"SPECTRA", KEY_SPECTRA},
    {"DAMPING_VALUES", KEY_DAMPING_VALUES},
    {"PERIOD_VALUES", KEY_PERIOD_VALUES},
};

// Cuts the line at its line end ("\n" or "\r\n").
void cut_line_end(char *line)
{
    line[strcspn(line, "\r\n")] = '\0';
}

// Prints the warning for a line of the section whose rest was dropped.
void warn_line_cut(const char *name)
{
    char warning[INI_WARNING_SIZE];
    ini_format_cut_warning(warning, name);
    fputs(warning, stderr);
}

// Reads the number list that begins at value into table (at most capacity
// entries; always at least one, an empty value giving 0). Continuation lines
// are read from file into buf; one that was cut sets *cut. Returns the count.
int16_t read_number_list(char *value, char *buf, FILE *file, float *table, int16_t capacity,
                         bool *cut)
{
    int16_t count = 0;
    table[count++] = strtof(value, nullptr);
    for (char *entry = value; count < capacity;) {
        entry = ini_next_list_number(entry, buf, file, cut);
        if (entry == nullptr)
            break;
        table[count++] = strtof(entry, nullptr);
    }
    return count;
}

// Beyond this the period axis would end at a power of ten above the float
// range.
constexpr float LONGEST_PERIOD = 1.0e37f;

// A period table must hold positive, finite periods, shortest first: the
// oscillator and the logarithmic period axis need nothing less.
bool periods_usable(const float *periods, int16_t count)
{
    for (int16_t j = 0; j < count; ++j) {
        if (!(periods[j] > 0.0f && periods[j] <= LONGEST_PERIOD))
            return false;
        if (j > 0 && !(periods[j] > periods[j - 1]))
            return false;
    }
    return true;
}

// The oscillator has its underdamped solution only for 0 <= h < 1.
bool dampings_usable(const float *dampings, int16_t count)
{
    for (int16_t i = 0; i < count; ++i) {
        if (!(dampings[i] >= 0.0f && dampings[i] < 1.0f))
            return false;
    }
    return true;
}

// Reads a list key into a scratch table and stores it in table and *count
// only when usable; else prints warning and the table keeps what it held.
// A continuation line that was cut is named by the key.
void read_checked_list(const char *key, char *value, char *buf, FILE *file, float *table,
                       int16_t *count, int16_t capacity,
                       bool (*usable)(const float *, int16_t), const char *warning)
{
    float scratch[MAX_PERIODS];
    bool cut = false;
    int16_t read = read_number_list(value, buf, file, scratch, capacity, &cut);
    if (cut)
        warn_line_cut(key);
    if (!usable(scratch, read)) {
        fputs(warning, stderr);
        return;
    }
    memcpy(table, scratch, sizeof(float) * static_cast<size_t>(read));
    *count = read;
}

// Handles one line of the section. Returns the line that decides whether the
// section ends: the line itself, or the last line a list read into buf.
const char *apply_line(char *line, char *buf, FILE *file, SpectraSettings *settings)
{
    for (const KorvenKeyEntry &entry : korven_keys) {
        if (strncasecmp(line, entry.name, strlen(entry.name)) != 0)
            continue;
        switch (entry.key) {
        case KEY_BASELINE:
            settings->baseline_samples = switch_value_int32(ini_value(line, 1));
            break;
        case KEY_DSP_BASE_IO:
            break;
        case KEY_HARDCOPY: {
            char letter = ini_value(line, 1)[0];
            if (letter == 'I')
                settings->hardcopy = 1;
            else if (letter == 'D')
                settings->hardcopy = 0;
            break;
        }
        case KEY_DIFFERENTIATE: {
            char letter = ini_value(line, 1)[0];
            if (letter == 'Y')
                settings->differentiate = 1;
            else if (letter == 'N')
                settings->differentiate = 0;
            break;
        }
        case KEY_SPECTRA: {
            int16_t type = switch_value_int16(ini_value(line, 1));
            settings->spectrum_type = type >= SPECTRUM_RELATIVE_DISPLACEMENT &&
                                              type <= SPECTRUM_PSEUDO_ACCELERATION
                                          ? type
                                          : DEFAULT_SPECTRUM_TYPE;
            break;
        }
        case KEY_DAMPING_VALUES:
        case KEY_PERIOD_VALUES:
            buf[0] = '\0';
            if (entry.key == KEY_DAMPING_VALUES)
                read_checked_list(entry.name, ini_value(line, 0), buf, file, damping_values,
                                  &num_dampings, MAX_DAMPINGS, dampings_usable,
                                  "\nWARNING: DAMPING_VALUES must lie from 0 to below 1; "
                                  "default dampings used\n");
            else
                read_checked_list(entry.name, ini_value(line, 0), buf, file, period_values,
                                  &num_periods, MAX_PERIODS, periods_usable,
                                  "\nWARNING: PERIOD_VALUES must be positive and ascending; "
                                  "default periods used\n");
            return buf[0] != '\0' ? buf : line;
        }
        return line;
    }
    return line;
}

}  // namespace

void set_default_settings(SpectraSettings *settings)
{
    memset(settings, 0, sizeof *settings);
    settings->baseline_samples = DEFAULT_BASELINE_SAMPLES;
    settings->plot_mode = DEFAULT_PLOT_MODE;
    settings->differentiate = 0;
    settings->spectrum_type = DEFAULT_SPECTRUM_TYPE;
    settings->hardcopy = 1;
}

int16_t read_spectra_settings(SpectraSettings *settings)
{
    FILE *file = fopen(settings->ini_path, "r");
    if (file == nullptr)
        return 0;
    char line[INI_LINE_SIZE];
    char buf[INI_LINE_SIZE];
    bool in_section = false;
    bool cut = false;
    while (ini_read_line(file, line, &cut) >= 0) {
        if (!in_section) {
            in_section = strncasecmp(line, KORVEN_SECTION, strlen(KORVEN_SECTION)) == 0;
            continue;
        }
        if (line[0] == '#' || line[0] == ';' || line[0] == '\r' || line[0] == '\0')
            continue;
        if (cut)
            warn_line_cut(line);
        cut_line_end(line);
        const char *last = apply_line(line, buf, file, settings);
        if (last[0] == '[')
            break;
    }
    fclose(file);
    return 1;
}
