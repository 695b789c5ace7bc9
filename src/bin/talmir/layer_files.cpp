// The three layer files of the base map, read anew at every build: the
// station list (triangles and names), the annotations (texts at places) and
// the line data, binary (records of float32 points) or text (U and D lines).
#include "map_layers.h"

#include "console_printf.h"
#include "ini_line.h"
#include "suds_file.h"
#include "vexil.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

constexpr size_t SHORT_LINE_SIZE = 80;    // station and annotation lines, 79 characters
constexpr size_t LONG_LINE_SIZE = 255;    // text line data, 254 characters
constexpr size_t LINE_RECORD_HEADER = 8;
constexpr size_t LINE_POINT_SIZE = 8;
constexpr float NAME_HEIGHT_MIN = 0.001f;

static uint32_t load_le_uint32(const unsigned char *p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

static int16_t load_le_int16(const unsigned char *p)
{
    return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

static int32_t load_le_int32(const unsigned char *p)
{
    return static_cast<int32_t>(load_le_uint32(p));
}

static float load_le_float32(const unsigned char *p)
{
    uint32_t bits = load_le_uint32(p);
    float value;
    memcpy(&value, &bits, sizeof value);
    return value;
}

// Brings a place into range (one fold each way). Returns false when it is
// still out of range (or not a number) after that.
static bool fold_place(double *lat, double *lon)
{
    if (*lat > 90.0)
        *lat -= 180.0;
    else if (*lat < -90.0)
        *lat += 180.0;
    if (*lon > 180.0)
        *lon -= 360.0;
    else if (*lon < -180.0)
        *lon += 360.0;
    return std::fabs(*lat) <= 90.0 && std::fabs(*lon) <= 180.0;
}

// Reads a number that must be followed by a blank or the line end.
static bool read_field(const char **cursor, double *value)
{
    char *end = nullptr;
    *value = strtod(*cursor, &end);
    if (end == *cursor)
        return false;
    *cursor = end;
    return true;
}

static const char *skip_blanks(const char *p)
{
    while (*p == ' ' || *p == '\t')
        p++;
    return p;
}

static void strip_carriage_return(char *line)
{
    size_t length = strlen(line);
    if (length >= 2 && line[length - 2] == '\r' && line[length - 1] == '\n') {
        line[length - 2] = '\n';
        line[length - 1] = '\0';
    } else if (length >= 1 && line[length - 1] == '\r') {
        line[length - 1] = '\0';
    }
}

static void warn_bad_values(int count, const char *path)
{
    if (count > 0)
        console_printf("WARNING: %d lines with bad values skipped in: %s\n", count, path);
}

// One station line: name, latitude, longitude. Returns false for a line
// that is passed over; *bad is set when its numbers are out of range.
static bool parse_station(char *line, char **name, double *lat, double *lon, bool *bad)
{
    if (!isalnum(static_cast<unsigned char>(line[0])))
        return false;
    char *blank = strchr(line, ' ');
    if (blank == nullptr)
        return false;
    *blank = '\0';
    *name = line;
    const char *cursor = skip_blanks(blank + 1);
    if (!read_field(&cursor, lat) || (*cursor != ' ' && *cursor != '\t'))
        return false;
    cursor = skip_blanks(cursor);
    if (!read_field(&cursor, lon))
        return false;
    *bad = !(std::fabs(*lat) <= 90.0 && std::fabs(*lon) <= 360.0);
    return !*bad;
}

bool plot_stations(void)
{
    const MapSettings &s = map_settings;
    const MapGeometry &g = map_geometry;
    if (s.station_file[0] == '\0')
        return true;
    FILE *fp = nullptr;
    if (!open_with_retry(s.station_file, "r", &fp, open_layer_file))
        return false;
    const float half = s.pens[PEN_STATION].size * 0.5f;
    const float h = s.pens[PEN_STATION_TEXT].size;
    char line[SHORT_LINE_SIZE];
    int bad_lines = 0;
    while (fgets(line, sizeof line, fp) != nullptr) {
        strip_carriage_return(line);
        line[strcspn(line, "\n")] = '\0';
        char *name = nullptr;
        double lat = 0.0, lon = 0.0;
        bool bad = false;
        if (!parse_station(line, &name, &lat, &lon, &bad)) {
            bad_lines += bad ? 1 : 0;
            continue;
        }
        MapPoint point;
        if (!project_point(lat, lon, &point))
            continue;
        set_pen(s.pens[PEN_STATION]);
        draw_triangle_symbol(point, half, true);
        set_pen(s.pens[PEN_LABELS]);
        if (h <= NAME_HEIGHT_MIN)
            continue;
        const float n = static_cast<float>(strlen(name));
        const float x = point.x;
        const float y = point.y - 1.2f * half - 0.5f * h;
        if (x - n * h > g.x_min && x + n * h < g.x_max && y - h > g.y_min && y + h < g.y_max)
            vexil_text(x, y, h, name, 0.0f, -static_cast<int32_t>(n));
    }
    fclose(fp);
    warn_bad_values(bad_lines, s.station_file);
    return true;
}

bool plot_annotations(void)
{
    const MapSettings &s = map_settings;
    const MapGeometry &g = map_geometry;
    if (s.annotation_file[0] == '\0')
        return true;
    FILE *fp = nullptr;
    if (!open_with_retry(s.annotation_file, "r", &fp, open_layer_file))
        return false;
    vexil_line_type(0);
    char line[SHORT_LINE_SIZE];
    int bad_lines = 0;
    while (fgets(line, sizeof line, fp) != nullptr) {
        strip_carriage_return(line);
        if (!isdigit(static_cast<unsigned char>(line[0])) && line[0] != '+' && line[0] != '-')
            continue;
        const char *cursor = line;
        double lat = 0, lon = 0, height = 0, angle = 0, colour = 0;
        double *fields[] = {&lat, &lon, &height, &angle, &colour};
        bool complete = true;
        for (double *field : fields) {
            cursor = skip_blanks(cursor);
            if (!read_field(&cursor, field)) {
                complete = false;
                break;
            }
        }
        const char *text = skip_blanks(cursor);
        if (!complete || *text == '\0' || *text == '\n' || cursor == text)
            continue;
        if (!(std::fabs(lat) <= 90.0 && std::fabs(lon) <= 360.0 && std::fabs(height) < 100.0 &&
              std::fabs(angle) <= 3600.0 && std::fabs(colour) < 32768.0)) {
            bad_lines++;
            continue;
        }
        MapPoint point;
        if (!project_point(lat, lon, &point))
            continue;
        vexil_color(static_cast<int16_t>(colour));
        const float n = static_cast<float>(strlen(text));
        const float half_height = static_cast<float>(height) / 2.0f;
        const float x = point.x, y = point.y;
        if (x - n * half_height > g.x_min && x + n * half_height < g.x_max &&
            y - half_height > g.y_min && y + half_height < g.y_max)
            vexil_text(x, y, static_cast<float>(height), text, static_cast<float>(angle),
                       -static_cast<int32_t>(n));
    }
    fclose(fp);
    warn_bad_values(bad_lines, s.annotation_file);
    return true;
}

// The binary form: records of 'L', line type, colour, count, then points of
// float32 longitude and latitude.
static void plot_binary_lines(FILE *fp, int *bad_points)
{
    unsigned char header[LINE_RECORD_HEADER];
    unsigned char point[LINE_POINT_SIZE];
    while (fread(header, 1, sizeof header, fp) == sizeof header && header[0] == 'L') {
        vexil_color(load_le_int16(header + 2));
        vexil_line_type(static_cast<int8_t>(header[1]));
        const int32_t count = load_le_int32(header + 4);
        if (fread(point, 1, sizeof point, fp) != sizeof point)
            return;
        double lon = load_le_float32(point), lat = load_le_float32(point + 4);
        bool previous_good = fold_place(&lat, &lon);
        if (!previous_good)
            (*bad_points)++;
        for (int32_t i = 1; i < count; i++) {
            if (fread(point, 1, sizeof point, fp) != sizeof point)
                return;
            double next_lon = load_le_float32(point), next_lat = load_le_float32(point + 4);
            bool good = fold_place(&next_lat, &next_lon);
            if (!good)
                (*bad_points)++;
            else if (previous_good)
                draw_geo_segment(lat, lon, next_lat, next_lon);
            lat = next_lat;
            lon = next_lon;
            previous_good = good;
        }
    }
}

// The text form: U and D lines with latitude and longitude, COLOR and LINE
// lines; keywords in any case. Until the first COLOR or LINE line the pen of
// the corner labels, drawn just before, stays in force.
static void plot_text_lines(FILE *fp, int *bad_points)
{
    char line[LONG_LINE_SIZE];
    bool have_previous = false;
    double lat = 0.0, lon = 0.0;
    while (fgets(line, sizeof line, fp) != nullptr) {
        str_upper(line);
        if ((line[0] == 'U' || line[0] == 'D') && line[1] == ' ') {
            const char *cursor = skip_blanks(line + 1);
            double next_lat = 0.0, next_lon = 0.0;
            if (!read_field(&cursor, &next_lat) || (*cursor != ' ' && *cursor != '\t'))
                continue;
            cursor = skip_blanks(cursor);
            if (!read_field(&cursor, &next_lon))
                continue;
            if (!fold_place(&next_lat, &next_lon)) {
                (*bad_points)++;
                have_previous = false;
                continue;
            }
            // A D line without a point before it only sets the start.
            if (line[0] == 'D' && have_previous)
                draw_geo_segment(lat, lon, next_lat, next_lon);
            lat = next_lat;
            lon = next_lon;
            have_previous = true;
        } else if (strncmp(line, "COLOR", 5) == 0) {
            vexil_color(static_cast<int16_t>(atoi(ini_value(line, 1))));
        } else if (strncmp(line, "LINE", 4) == 0) {
            vexil_line_type(static_cast<int16_t>(atoi(ini_value(line, 1))));
        }
        if (feof(fp))
            break;
    }
}

bool plot_line_data(void)
{
    const char *path = map_settings.line_data_file;
    if (path[0] == '\0')
        return true;
    FILE *fp = nullptr;
    if (!open_with_retry(path, "rb", &fp, open_layer_file))
        return false;
    unsigned char first[LINE_RECORD_HEADER];
    if (fread(first, 1, sizeof first, fp) != sizeof first) {
        fclose(fp);
        return true;
    }
    int bad_points = 0;
    if (first[0] == 'L') {
        rewind(fp);
        plot_binary_lines(fp, &bad_points);
    } else {
        // The same open file, read as text from its start.
        rewind(fp);
        plot_text_lines(fp, &bad_points);
    }
    fclose(fp);
    if (bad_points > 0)
        console_printf("WARNING: %d points with bad values skipped in: %s\n", bad_points, path);
    return true;
}
