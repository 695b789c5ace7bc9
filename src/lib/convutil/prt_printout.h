// The PRT hypocentre printout as QUENTAL and the map display read it: the
// header line with its hemisphere letters and the fixed columns of the event
// line that follows it. Lines are at most PRT_LINE_MAX characters.
#pragma once

enum { PRT_LINE_MAX = 254 };

// Columns (from 0) of the hemisphere letters in the header line.
enum { PRT_LATITUDE_HEMISPHERE_COLUMN = 24, PRT_LONGITUDE_HEMISPHERE_COLUMN = 34 };

// Where one field of the event line lies and how read_fixed_field reads it.
struct PrtColumn {
    short column;
    const char *format;
};

inline constexpr PrtColumn PRT_YEAR = {1, "%2d"};
inline constexpr PrtColumn PRT_MONTH = {3, "%2d"};
inline constexpr PrtColumn PRT_DAY = {5, "%2d"};
inline constexpr PrtColumn PRT_HOUR = {8, "%2d"};
inline constexpr PrtColumn PRT_MINUTE = {10, "%2d"};
inline constexpr PrtColumn PRT_SECONDS = {13, "%5f"};
inline constexpr PrtColumn PRT_LATITUDE_DEGREES = {19, "%2d"};
inline constexpr PrtColumn PRT_LATITUDE_MINUTES = {22, "%5f"};
inline constexpr PrtColumn PRT_LONGITUDE_DEGREES = {28, "%3d"};
inline constexpr PrtColumn PRT_LONGITUDE_MINUTES = {32, "%5f"};
inline constexpr PrtColumn PRT_DEPTH = {38, "%6f"};
inline constexpr PrtColumn PRT_MAGNITUDE = {46, "%5f"};
inline constexpr PrtColumn PRT_STATIONS = {52, "%2d"};
inline constexpr PrtColumn PRT_GAP = {58, "%3d"};
inline constexpr PrtColumn PRT_RMS = {64, "%4f"};
inline constexpr PrtColumn PRT_HORIZONTAL_ERROR = {69, "%4f"};
inline constexpr PrtColumn PRT_DEPTH_ERROR = {74, "%4f"};

// Hemispheres that the header line sets for every event of the printout.
struct PrtHemispheres {
    bool south;  // 'S' at column 24: latitudes negative
    bool west;   // 'W' at column 34: longitudes negative
};

// One event line. The caller fills every field with its "not read" value
// first; prt_read_event only overwrites the fields whose columns hold a
// number. The date and time fields are meaningful only when it returns true.
struct PrtEvent {
    int year;        // completed: below 70 is 20xx, else 19xx
    int month;
    int day;
    int hour;
    int minute;
    float seconds;
    double latitude;   // degrees, south negative
    double longitude;  // degrees, west negative
    float depth;       // km
    float magnitude;
    int stations;
    int gap;           // azimuthal gap, degrees
    float rms;
    float horizontal_error;
    float depth_error;
};

// Returns true when line is a header line: it begins with "  DATE".
bool prt_is_header_line(const char *line);

// Returns the hemispheres that the header line's letters select.
PrtHemispheres prt_read_hemispheres(const char *header_line);

// Reads the event line into *event (see PrtEvent). The date, printed as one
// integer YYMMDD without zero padding, reads with its leading blanks as zeros
// ("   105" is 2000-01-05); a date with a blank between its digits is read as
// it stands. Latitude and longitude are degrees + minutes / 60, set when
// their degrees column holds a number (the minutes add when present) and
// negated by the hemispheres only then. Returns true when year, month, day,
// hour, minute and seconds all converted.
bool prt_read_event(const char *line, PrtHemispheres hemispheres, PrtEvent *event);
