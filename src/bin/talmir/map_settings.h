// The settings of the map display: the program-wide MapSettings record with
// its pens and legend classes, the [TALMIR] section of talmir.ini, the check
// of the settings, and the small services that the map layers, the
// event intake and the event database share.
#pragma once
#include <cstdint>
#include <cstdio>

#include "paths.h"
#include "sharing.h"

// A float64 setting that was not given.
constexpr double SETTING_NOT_GIVEN = -32767.0;

constexpr int LEGEND_CLASS_MAX = 23;
constexpr size_t SETTING_TEXT_SIZE = 26;   // title and legend heading, 23 characters
constexpr int SETTING_TEXT_CHARS = 23;
constexpr size_t EVENT_MASK_SIZE = 13;     // 12 characters
constexpr size_t MAP_PATH_SIZE = PLATFORM_PATH_MAX;

// Drawing roles, the indexes of MapSettings::pens.
enum PenRole {
    PEN_TEXT = 0,
    PEN_LABELS = 1,
    PEN_BORDER = 2,
    PEN_SPARE = 3,
    PEN_GRID = 4,
    PEN_STATION = 5,
    PEN_STATION_TEXT = 6,
    PEN_LATEST_EVENT = 7,
    PEN_OLD_EVENT = 8,
    PEN_COUNT = 9,
};

enum GridType : int16_t { GRID_NONE = 0, GRID_TICKS_ONLY = 1, GRID_LINES = 2 };
// Each arm of a tick cross, in grid intervals.
constexpr double TICK_ARM_FRACTION = 0.05;

// Legend types: by magnitude; by depth (0, the default, and 2).
constexpr int16_t LEGEND_BY_MAGNITUDE = 1;
constexpr int16_t LEGEND_BY_DEPTH = 2;

struct LegendClass {
    float size;        // symbol diameter, plot units
    float threshold;   // lowest magnitude or depth of the class
};

struct PenSetting {
    int16_t color;
    int16_t line_type;
    float size;        // text height or symbol size, plot units
};

struct MapSettings {
    char station_file[MAP_PATH_SIZE];
    char line_data_file[MAP_PATH_SIZE];
    char annotation_file[MAP_PATH_SIZE];
    char event_database[MAP_PATH_SIZE];
    char event_dir[MAP_PATH_SIZE];
    char event_mask[EVENT_MASK_SIZE];
    int16_t date_format;
    uint8_t batch_mode;
    double origin_lat;
    double origin_lon;
    double extent;
    int16_t grid_type;
    double grid_ticks;        // minutes of arc
    double oldest_event;      // seconds
    double purge_interval;    // seconds
    int16_t legend_type;
    char legend_heading[SETTING_TEXT_SIZE];
    int16_t legend_count;
    LegendClass legend[LEGEND_CLASS_MAX + 1];
    char title[SETTING_TEXT_SIZE];
    PenSetting pens[PEN_COUNT];
    bool path_refused;        // a path setting did not fit: the check refuses
};

extern MapSettings map_settings;

// Writes every default into map_settings ("*.prt" as the mask, date form 10,
// grid lines, 72 hours of events, a purge every 60 minutes, the nine pens).
void set_default_map_settings(void);

// Reads the [TALMIR] section of the INI file at ini_path into map_settings.
// Returns false only when the file cannot be opened (after its warning).
bool read_map_ini(const char *ini_path);

// Expands name to a full path into field (MAP_PATH_SIZE bytes). Returns true;
// false after "ERROR: Path too long" when it does not fit (field unchanged).
bool set_map_path(char *field, const char *name);

// Returns true when the settings allow a map; prints one message per fault.
bool check_map_settings(void);

// Prints the usage text and ends the process with exit code 1.
[[noreturn]] void print_map_usage(void);

// Opens the layer file at path for reading (text or binary alike; the mode
// is not used), reading and writing by others denied, only when it is a
// regular file: a directory or a FIFO fails at once instead of reading as
// empty or waiting for a writer. Returns the stream, or nullptr.
FILE *open_layer_file(const char *path, const char *mode);

// Creates path anew for writing, as the temporary file of a save that is
// then renamed over the file it replaces (the mode is not used): whatever
// is under the name is removed first (a link, not the file it leads to),
// and a new regular file is created, never through a link nor waiting on a
// FIFO, and locked. Returns the stream, or nullptr on failure.
FILE *create_save_file(const char *path, const char *mode);

// Opens path with opener (by default with fopen mode, reading and writing
// by others denied): up to five attempts one second apart. Returns true
// with *stream set; after the fifth failure ends the map plot, prints
// "ERROR: Unable to open: %s" and returns false (*stream untouched).
bool open_with_retry(const char *path, const char *mode, FILE **stream,
                     FILE *(*opener)(const char *path, const char *mode) = platform_open_exclusive);

// Waits the given number of milliseconds of the monotonic clock.
void wait_ms(int32_t milliseconds);

// Ends the open map plot (pen code 999) and clears plot_open; nothing when
// no plot is open.
void end_map_plot(void);
