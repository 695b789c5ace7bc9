// The settings record of the map display: its defaults, the [TALMIR]
// section of talmir.ini and the check that the settings can give a map.
// Keys are matched on an upper-cased copy; paths keep their own case.
#include "map_settings.h"
#include "map_geometry.h"

#include "console_printf.h"
#include "ini_line.h"
#include "suds_file.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

MapSettings map_settings;

// The nine pens: colour, line type, size.
static const PenSetting DEFAULT_PENS[PEN_COUNT] = {
    {7, 0, 0.1f},   // text
    {7, 0, 0.0f},   // labels
    {15, 0, 0.0f},  // border
    {8, 0, 0.0f},   // spare
    {8, 0, 0.0f},   // grid
    {3, 0, 0.15f},  // station
    {7, 0, 0.1f},   // station text
    {14, 0, 0.0f},  // latest event
    {7, 0, 0.0f},   // old event
};

// The smallest grid interval drawn (minutes of arc), and the most grid
// intervals across the map: finer grids would sweep the globe for minutes.
constexpr double GRID_TICKS_MIN = 1.0;
constexpr double GRID_INTERVALS_ACROSS_MAX = 500.0;
// Degrees of arc across the map window of an extent above the scale limit:
// the whole hemisphere.
constexpr double HEMISPHERE_DEGREES = 180.0;

void set_default_map_settings(void)
{
    MapSettings &s = map_settings;
    memset(&s, 0, sizeof s);
    snprintf(s.event_mask, sizeof s.event_mask, "*.prt");
    s.date_format = 10;
    s.origin_lat = SETTING_NOT_GIVEN;
    s.origin_lon = SETTING_NOT_GIVEN;
    s.extent = SETTING_NOT_GIVEN;
    s.grid_type = GRID_LINES;
    s.grid_ticks = SETTING_NOT_GIVEN;
    s.oldest_event = 72.0 * 3600.0;
    s.purge_interval = 60.0 * 60.0;
    s.legend_type = 0;
    memcpy(s.pens, DEFAULT_PENS, sizeof s.pens);
}

bool set_map_path(char *field, const char *name)
{
    char full[MAP_PATH_SIZE];
    if (platform_full_path(full, sizeof full, name[0] != '\0' ? name : ".") != 0) {
        console_printf("ERROR: Path too long: %s\n", name);
        map_settings.path_refused = true;
        return false;
    }
    snprintf(field, MAP_PATH_SIZE, "%s", full);
    return true;
}

enum IniKey {
    KEY_STATION_FILE, KEY_LINE_DATA_FILE, KEY_ANNOTATION_FILE, KEY_EVENT_DIR,
    KEY_EVENT_FILE_EXT, KEY_EVENT_FILE_MASK, KEY_ORIGIN_LAT, KEY_ORIGIN_LON, KEY_EXTENT,
    KEY_MAX_LON, KEY_GRID_TYPE, KEY_GRID_TICKS, KEY_OLDEST_EVENT, KEY_PURGE_INTERVAL,
    KEY_TITLE, KEY_DATE_FORMAT, KEY_LEGEND_TYPE, KEY_LEGEND_HEADING, KEY_LEGEND_CLASS,
    KEY_LATEST_EVENT_COLOR, KEY_OLD_EVENT_COLOR, KEY_STATION_COLOR, KEY_STATION_SIZE,
    KEY_STATION_TEXT_SIZE,
};

struct IniKeyEntry {
    const char *name;
    IniKey key;
    bool cut;   // value cut at its first blank
};

// Matched in this order, each as a prefix of the line.
static const IniKeyEntry INI_KEYS[] = {
    {"STATION_FILE", KEY_STATION_FILE, true},
    {"LINE_DATA_FILE", KEY_LINE_DATA_FILE, true},
    {"ANNOTATION_FILE", KEY_ANNOTATION_FILE, true},
    {"EVENT_DIR", KEY_EVENT_DIR, true},
    {"EVENT_FILE_EXT", KEY_EVENT_FILE_EXT, true},
    {"EVENT_FILE_MASK", KEY_EVENT_FILE_MASK, true},
    {"ORIGIN_LAT", KEY_ORIGIN_LAT, true},
    {"ORIGIN_LON", KEY_ORIGIN_LON, true},
    {"EXTENT", KEY_EXTENT, true},
    {"MAX_LON", KEY_MAX_LON, true},
    {"GRID_TYPE", KEY_GRID_TYPE, true},
    {"GRID_TICKS", KEY_GRID_TICKS, true},
    {"OLDEST_EVENT", KEY_OLDEST_EVENT, true},
    {"PURGE_INTERVAL", KEY_PURGE_INTERVAL, true},
    {"TITLE", KEY_TITLE, false},
    {"DATE_FORMAT", KEY_DATE_FORMAT, true},
    {"LEGEND_TYPE", KEY_LEGEND_TYPE, true},
    {"LEGEND_HEADING", KEY_LEGEND_HEADING, false},
    {"LEGEND_CLASS", KEY_LEGEND_CLASS, false},
    {"LATEST_EVENT_COLOR", KEY_LATEST_EVENT_COLOR, true},
    {"OLD_EVENT_COLOR", KEY_OLD_EVENT_COLOR, true},
    {"STATION_COLOR", KEY_STATION_COLOR, true},
    {"STATION_SIZE", KEY_STATION_SIZE, true},
    {"STATION_TEXT_SIZE", KEY_STATION_TEXT_SIZE, true},
};

// The leading number of text (0 when none). A value that is not finite is
// refused with a warning and leaves *out unchanged.
static void read_number(const char *text, double *out)
{
    double value = strtod(text, nullptr);
    if (!std::isfinite(value)) {
        console_printf("WARNING: Invalid number ignored: %s\n", text);
        return;
    }
    *out = value;
}

static void read_float(const char *text, float *out)
{
    double value = *out;
    read_number(text, &value);
    if (std::fabs(value) > 1e6) {
        console_printf("WARNING: Invalid number ignored: %s\n", text);
        return;
    }
    *out = static_cast<float>(value);
}

// The leading integer of text, kept within 16 bits.
static int16_t read_int16(const char *text)
{
    long value = strtol(text, nullptr, 10);
    if (value > INT16_MAX)
        value = INT16_MAX;
    if (value < INT16_MIN)
        value = INT16_MIN;
    return static_cast<int16_t>(value);
}

static void copy_upper_text(char *field, const char *value)
{
    snprintf(field, SETTING_TEXT_SIZE, "%.*s", SETTING_TEXT_CHARS, value);
    str_upper(field);
}

// Prints the warning for a line of the section whose rest was dropped.
static void warn_line_cut(const char *name)
{
    char warning[INI_WARNING_SIZE];
    ini_format_cut_warning(warning, name);
    console_printf("%s", warning);
}

// The threshold and the size of one LEGEND_CLASS value; the size may follow
// on the next lines of fp after a trailing comma, read into next
// (INI_LINE_SIZE bytes). Returns true when such a line ended the list
// instead: it is then in next, a line of its own still to be read.
static bool read_legend_class(char *value, FILE *fp, char *next)
{
    MapSettings &s = map_settings;
    if (s.legend_count >= LEGEND_CLASS_MAX)
        return false;
    double threshold = 0.0;
    read_number(value, &threshold);
    bool cut = false;
    next[0] = '\0';
    char *size_text = ini_next_list_number(value, next, fp, &cut);
    if (cut)
        warn_line_cut("LEGEND_CLASS");
    if (size_text == nullptr) {
        console_printf("WARNING: LEGEND_CLASS without a size ignored: %s\n", value);
        // As the section reader takes them: a last line without its line
        // end is not read.
        return next[0] != '\0' && !feof(fp);
    }
    double size = strtod(size_text, nullptr);
    if (!std::isfinite(size) || !std::isfinite(threshold) || std::fabs(size) > 1e6 ||
        std::fabs(threshold) > 1e6) {
        console_printf("WARNING: Invalid number ignored: %s\n", value);
        return false;
    }
    LegendClass &entry = s.legend[s.legend_count];
    entry.threshold = static_cast<float>(threshold);
    entry.size = static_cast<float>(size);
    s.legend_count++;
    return false;
}

// Applies one key line's value. A value list may read on into the next
// lines of fp; returns true when the line that ended it is in next
// (INI_LINE_SIZE bytes), to be read as a line of its own.
static bool apply_key(IniKey key, char *value, FILE *fp, char *next)
{
    MapSettings &s = map_settings;
    double number = 0.0;
    switch (key) {
    case KEY_STATION_FILE:
        set_map_path(s.station_file, value);
        break;
    case KEY_LINE_DATA_FILE:
        set_map_path(s.line_data_file, value);
        break;
    case KEY_ANNOTATION_FILE:
        set_map_path(s.annotation_file, value);
        break;
    case KEY_EVENT_DIR:
        set_map_path(s.event_dir, value);
        break;
    case KEY_EVENT_FILE_EXT:
    case KEY_EVENT_FILE_MASK:
        snprintf(s.event_mask, sizeof s.event_mask, "%.12s", value);
        break;
    case KEY_ORIGIN_LAT:
        read_number(value, &s.origin_lat);
        break;
    case KEY_ORIGIN_LON:
        read_number(value, &s.origin_lon);
        break;
    case KEY_EXTENT:
        read_number(value, &s.extent);
        break;
    case KEY_MAX_LON:
        break;   // the map set-up always works out the eastern bound itself
    case KEY_GRID_TYPE: {
        char first = static_cast<char>(toupper(static_cast<unsigned char>(value[0])));
        if (first == 'N')
            s.grid_type = GRID_NONE;
        else if (first == 'T')
            s.grid_type = GRID_TICKS_ONLY;
        else if (first == 'G')
            s.grid_type = GRID_LINES;
        break;
    }
    case KEY_GRID_TICKS:
        read_number(value, &s.grid_ticks);
        break;
    case KEY_OLDEST_EVENT:
        number = s.oldest_event / 3600.0;
        read_number(value, &number);
        s.oldest_event = std::fabs(number) * 3600.0;
        break;
    case KEY_PURGE_INTERVAL:
        number = s.purge_interval / 60.0;
        read_number(value, &number);
        s.purge_interval = std::fabs(number) * 60.0;
        break;
    case KEY_TITLE:
        copy_upper_text(s.title, value);
        break;
    case KEY_DATE_FORMAT:
        s.date_format = (toupper(static_cast<unsigned char>(value[0])) == 'D') ? 10 : 4;
        break;
    case KEY_LEGEND_TYPE:
        s.legend_type = (toupper(static_cast<unsigned char>(value[0])) == 'D')
                            ? LEGEND_BY_DEPTH : LEGEND_BY_MAGNITUDE;
        break;
    case KEY_LEGEND_HEADING:
        copy_upper_text(s.legend_heading, value);
        break;
    case KEY_LEGEND_CLASS:
        return read_legend_class(value, fp, next);
    case KEY_LATEST_EVENT_COLOR:
        s.pens[PEN_LATEST_EVENT].color = read_int16(value);
        break;
    case KEY_OLD_EVENT_COLOR:
        s.pens[PEN_OLD_EVENT].color = read_int16(value);
        break;
    case KEY_STATION_COLOR:
        s.pens[PEN_STATION].color = read_int16(value);
        break;
    case KEY_STATION_SIZE:
        read_float(value, &s.pens[PEN_STATION].size);
        break;
    case KEY_STATION_TEXT_SIZE:
        read_float(value, &s.pens[PEN_STATION_TEXT].size);
        break;
    }
    return false;
}

// Reads the next whole line (its rest past INI_LINE_MAX characters dropped,
// setting *cut). Returns false at the end of the file: a last line without a
// line end is not taken.
static bool read_ini_line(char *line, FILE *fp, bool *cut)
{
    if (ini_read_line(fp, line, cut) < 0 || feof(fp))
        return false;
    return true;
}

bool read_map_ini(const char *ini_path)
{
    FILE *fp = fopen(ini_path, "r");
    if (fp == nullptr) {
        console_printf("\nWARNING: unable to open INI file: %s\n\n", ini_path);
        return false;
    }
    console_printf("Processing INI file: %s\n", ini_path);

    char line[INI_LINE_SIZE];
    char upper[INI_LINE_SIZE];
    char next[INI_LINE_SIZE];
    bool in_section = false;
    bool cut = false;
    bool line_pending = false;   // a line that ended a list, not yet read
    while (!in_section && read_ini_line(line, fp, &cut)) {
        str_upper(line);
        in_section = strncmp(line, "[TALMIR]", 8) == 0;
    }
    while (in_section && (line_pending || read_ini_line(line, fp, &cut))) {
        line_pending = false;
        if (line[0] == '#' || line[0] == ';' || line[0] == '\r' || line[0] == '\0')
            continue;
        if (cut)
            warn_line_cut(line);
        line[strcspn(line, "\n")] = '\0';
        snprintf(upper, sizeof upper, "%s", line);
        str_upper(upper);
        for (const IniKeyEntry &entry : INI_KEYS) {
            if (strncmp(upper, entry.name, strlen(entry.name)) == 0) {
                line_pending = apply_key(entry.key, ini_value(line, entry.cut ? 1 : 0), fp, next);
                break;
            }
        }
        if (upper[0] == '[')
            break;
        if (line_pending) {
            memcpy(line, next, sizeof line);
            cut = false;   // its cut was told with the list
        }
    }
    fclose(fp);
    return true;
}

// Tests one layer file that must exist and be readable.
static bool check_layer_file(const char *path, const char *missing_message)
{
    bool good = true;
    if (!platform_file_exists(path)) {
        console_printf(missing_message, path);
        good = false;
    } else if (!platform_file_readable(path)) {
        console_printf("ERROR: read permission denied: %s\n", path);
        good = false;
    }
    return good;
}

static bool check_grid(void)
{
    const MapSettings &s = map_settings;
    bool given = s.grid_ticks != SETTING_NOT_GIVEN;
    if ((given && !(s.grid_ticks > 0.0)) || (!given && s.grid_type != GRID_NONE)) {
        console_printf("ERROR: Grid tick interval value must be positive\n");
        return false;
    }
    if (s.grid_type == GRID_NONE || !(s.extent > 0.0))
        return true;
    // Every extent above the scale limit draws the same whole hemisphere,
    // which the limit itself already shows in full: count the intervals of
    // the map that is drawn, not of the extent as written.
    const double drawn_extent = std::fmin(s.extent, SCALE_LIMIT_DEGREES);
    if (s.grid_ticks < GRID_TICKS_MIN ||
        2.0 * drawn_extent * 60.0 / s.grid_ticks > GRID_INTERVALS_ACROSS_MAX) {
        console_printf("ERROR: Grid tick interval too small to draw: %.2lf MINUTES\n",
                       s.grid_ticks);
        return false;
    }
    // A tick cross grows with the interval; one longer than the map is no
    // tick of it, and one far longer than the globe is never done drawing.
    const double map_degrees =
        s.extent <= SCALE_LIMIT_DEGREES ? 2.0 * s.extent : HEMISPHERE_DEGREES;
    if (s.grid_type == GRID_TICKS_ONLY &&
        2.0 * TICK_ARM_FRACTION * s.grid_ticks / 60.0 > map_degrees) {
        console_printf("ERROR: Grid tick interval too large to draw: %.2lf MINUTES\n",
                       s.grid_ticks);
        return false;
    }
    return true;
}

bool check_map_settings(void)
{
    const MapSettings &s = map_settings;
    bool good = !s.path_refused;
    if (s.station_file[0] != '\0' &&
        !check_layer_file(s.station_file, "ERROR: station file does not exist: %s\n"))
        good = false;
    if (s.line_data_file[0] != '\0' &&
        !check_layer_file(s.line_data_file, "ERROR: line data file does not exist: %s\n"))
        good = false;
    if (s.origin_lat == SETTING_NOT_GIVEN) {
        console_printf("ERROR: Origin Latitude is undefined\n");
        good = false;
    }
    if (s.origin_lon == SETTING_NOT_GIVEN) {
        console_printf("ERROR: Origin Longitude is undefined\n");
        good = false;
    }
    if (!check_grid())
        good = false;
    if (!(s.extent > 0.0) || s.extent > 1e6) {
        console_printf("ERROR: Map extent must be positive\n");
        good = false;
    }
    if (s.event_dir[0] == '\0') {
        console_printf("ERROR: Event directory is undefined\n");
        good = false;
    }
    return good;
}

void print_map_usage(void)
{
    console_printf("Usage: TALMIR [switches]\n\n");
    console_printf("Switches:\n");
    console_printf("   /B         = Batch mode, hardcopy only and quit.\n");
    console_printf("   /Ifilespec = Alternate .INI filespec.\n");
    console_printf("\n");
    console_printf("[] = optional, () = default.  Arguments are not case sensitive.");
    fflush(stdout);
    exit(1);
}
