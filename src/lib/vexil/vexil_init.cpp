// vexil_init and the [2.X_VEXIL] section reader. Keys are matched without
// regard to case; path and command values keep the case they were written in.
#include "vexil.h"
#include "vexil_state.h"

#include "ini_line.h"
#include "suds_file.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unistd.h>

constexpr char VEXIL_SECTION[] = "[2.X_VEXIL]";

enum IniKey { KEY_DISPLAY_MODE, KEY_PROMPT, KEY_HARDCOPY, KEY_TEMP_DIR, KEY_PLOT_QUEUE };

struct IniKeyEntry {
    const char *name;
    size_t compared; // leading characters that must match
    IniKey key;
};

// Tried in this order; the first match wins.
static const IniKeyEntry ini_keys[] = {
    {"DISPLAYMODE", 11, KEY_DISPLAY_MODE},
    {"PROMPTBEFORESAVING", 18, KEY_PROMPT},
    {"HARDCOPY", 4, KEY_HARDCOPY},
    {"TEMPDIR", 4, KEY_TEMP_DIR},
    {"PLOTQUEUE", 9, KEY_PLOT_QUEUE},
};

// Cuts the line at its line end ("\n" or "\r\n").
static void cut_line_end(char *line)
{
    line[strcspn(line, "\r\n")] = '\0';
}

// Stores value into a settings field; a value too long for it is refused.
static void store_setting(char *field, size_t size, const char *value)
{
    size_t length = strlen(value);
    if (length < size)
        memcpy(field, value, length + 1);
}

// Applies one line of the section (line as written, upper as upper-cased).
static void apply_ini_line(const char *line, const char *upper)
{
    for (const IniKeyEntry &entry : ini_keys) {
        if (strncmp(upper, entry.name, entry.compared) != 0)
            continue;
        const char *equals = strchr(line, '=');
        if (equals == nullptr)
            return;
        const char *value = equals + 1;
        while (*value == ' ')
            value++;
        VexilState &s = vexil_state;
        switch (entry.key) {
        case KEY_DISPLAY_MODE:
            break;
        case KEY_PROMPT:
            s.prompt_flag = (*value == 'Y' || *value == 'y') ? 1 : 0;
            break;
        case KEY_HARDCOPY:
            store_setting(s.hardcopy_command, sizeof s.hardcopy_command, value);
            break;
        case KEY_TEMP_DIR:
            store_setting(s.temp_dir, sizeof s.temp_dir, value);
            break;
        case KEY_PLOT_QUEUE:
            store_setting(s.plot_queue, sizeof s.plot_queue, value);
            break;
        }
        return;
    }
}

// Reads the [2.X_VEXIL] section of the INI file at path into the state.
static void vexil_read_ini(const char *path)
{
    FILE *file = fopen(path, "r");
    if (file == nullptr) {
        fprintf(stderr, "\nWARNING: Unable to open initialization file: %s\n", path);
        return;
    }
    char line[INI_LINE_SIZE];
    char upper[INI_LINE_SIZE];
    bool in_section = false;
    bool cut = false;
    while (ini_read_line(file, line, &cut) >= 0) {
        memcpy(upper, line, strlen(line) + 1);
        str_upper(upper);
        if (!in_section) {
            in_section = strncmp(upper, VEXIL_SECTION, strlen(VEXIL_SECTION)) == 0;
            continue;
        }
        if (cut && line[0] != ';' && line[0] != '#') {
            char warning[INI_WARNING_SIZE];
            ini_format_cut_warning(warning, line);
            fputs(warning, stderr);
        }
        cut_line_end(line);
        cut_line_end(upper);
        apply_ini_line(line, upper);
        if (upper[0] == '[')
            break;
    }
    fclose(file);
}

int16_t vexil_init(const char *ini_path)
{
    VexilState &s = vexil_state;
    if (s.plot_state != VEXIL_NOT_INITIALISED)
        return 0;
    memset(&s, 0, sizeof s);
    s.plot_mode = VEXIL_UNSET;
    snprintf(s.window_title, sizeof s.window_title, "Plot window");
    snprintf(s.hardcopy_command, sizeof s.hardcopy_command, "zantel");
    s.xmax = 10.0;
    s.ymax = 8.0;
    s.colour_index = VEXIL_UNSET;
    s.window_pending = 1;
    s.colour_pending = 1;
    s.line_type_pending = 1;
    s.pen_style = VEXIL_PEN_SOLID;
    s.plot_outcome = 1;

    if (ini_path != nullptr && ini_path[0] != '\0')
        vexil_read_ini(ini_path);
    vexil_degrees_to_radians = 4.0 * atan(1.0) / 180.0;
    if (s.plot_queue[0] == '\0' && getcwd(s.plot_queue, sizeof s.plot_queue) == nullptr)
        s.plot_queue[0] = '\0'; // an unreadable current directory: the queue is "."
    s.plot_state = VEXIL_READY;
    // An X11 window needs no class registered beforehand, so nothing here
    // can fail once the state is set.
    return 1;
}
