// One structure of the ASCII form back into a SUDS structure: the '$' line
// gives type and data length, then one value line per field record in
// table order (embedded identifiers expanded, the calibration array as pole
// and zero lines), each value read from column 0 by its field type code. A
// value that cannot be read is reported and leaves the field's default.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "brelin.h"
#include "timeutil.h"
#include "trim_blanks.h"

namespace {

// Bytes between the CalibPoints of a Calibration's array.
constexpr int32_t CALIB_POINT_SIZE = 16;

// Reads the decimal digits at *p (saturating at INT32_MAX) and moves *p past
// them.
int32_t read_digits(const char **p)
{
    int64_t value = 0;
    while (**p >= '0' && **p <= '9') {
        if (value < INT32_MAX)
            value = value * 10 + (**p - '0');
        ++*p;
    }
    return value > INT32_MAX ? INT32_MAX : static_cast<int32_t>(value);
}

const char *skip_to_digit(const char *p)
{
    while (*p != '\0' && (*p < '0' || *p > '9'))
        ++p;
    return p;
}

// Reads the integer at the start of text (in base) into *value. Returns
// false when the text holds no number there.
bool read_integer(const char *text, int base, int64_t *value)
{
    char *end;
    *value = strtoll(text, &end, base);
    return end != text;
}

// Reads "real + iimaginary" into two singles; a part not found keeps its
// value. Returns true when both parts were found.
bool parse_complex_pair(const char *line, uint8_t *real_dst, uint8_t *imaginary_dst)
{
    char *end;
    float real = strtof(line, &end);
    if (end == line)
        return false;
    suds_store_float(real_dst, real);
    const char *p = end;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p++ != '+')
        return false;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p++ != 'i')
        return false;
    float imaginary = strtof(p, &end);
    if (end == p)
        return false;
    suds_store_float(imaginary_dst, imaginary);
    return true;
}

// Reads the 30 pole and zero lines of a Calibration's array at points.
int16_t read_calibration_lines(const SudsFieldDesc &record, uint8_t *points)
{
    for (int32_t k = 0; k < record.count; ++k) {
        uint8_t *point = points + CALIB_POINT_SIZE * k;
        for (int side = 0; side < 2; ++side) {
            if (!read_struct_line())
                return 0;
            if (!parse_complex_pair(brelin.line, point + 8 * side, point + 8 * side + 4))
                report_unread_value(side == 0 ? "calibration pole" : "calibration zero");
        }
    }
    return 1;
}

// True when line begins with the text that the writer gives the unset time
// in the date form of the run; that text reads back as the unset time.
bool is_unset_time_text(const char *line)
{
    TimeFormat layout = brelin.date_form == READ_DATE_DAY_OF_YEAR ? 12 : 11;
    const char *unset = format_time(SUDS_UNSET_TIME, layout);
    size_t length = strlen(unset);
    return strncmp(line, unset, length) == 0 &&
           (line[length] == '\0' || line[length] == ' ' || line[length] == '\t' ||
            line[length] == ';');
}

// True where a value ends: at the line's end, or after blanks at the end or
// before the ';' of the description.
bool at_value_end(const char *p)
{
    while (*p == ' ' || *p == '\t')
        ++p;
    return *p == '\0' || *p == ';';
}

// Reads min_digits to max_digits decimal digits at *p into *value and moves
// *p past them. Returns false, *p unmoved, for any other count.
bool take_digits(const char **p, int min_digits, int max_digits, int32_t *value)
{
    const char *q = *p;
    int32_t number = 0;
    int digits = 0;
    while (*q >= '0' && *q <= '9') {
        if (digits == max_digits)
            return false;
        number = number * 10 + (*q - '0');
        ++digits;
        ++q;
    }
    if (digits < min_digits)
        return false;
    *value = number;
    *p = q;
    return true;
}

bool take_char(const char **p, char c)
{
    if (**p != c)
        return false;
    ++*p;
    return true;
}

// Reads a time written with its year in full, as the writer gives the times
// that a two-digit year cannot carry: "MM/DD/YYYY hh:mm:ss.ssssss" or
// "YYYY*DDD+hh:mm:ss.ssssss" (a year before 1 with its minus sign). The
// year stands as written, no century is added. Returns false for any other
// text, and for a date that does not exist.
bool read_full_year_time(const char *text, bool month_day, double *seconds)
{
    // More than two digits tell the full year from the two-digit one.
    constexpr int FULL_YEAR_DIGITS = 3;
    const char *p = text;
    int32_t month = 0, day = 0, year = 0, hour = 0, minute = 0;
    if (month_day && !(take_digits(&p, 1, 2, &month) && take_char(&p, '/') &&
                       take_digits(&p, 1, 2, &day) && take_char(&p, '/')))
        return false;
    bool negative_year = take_char(&p, '-');
    if (!take_digits(&p, FULL_YEAR_DIGITS, 5, &year) || year > INT16_MAX)
        return false;
    if (month_day ? !take_char(&p, ' ')
                  : !(take_char(&p, '*') && take_digits(&p, 1, 3, &day) && take_char(&p, '+')))
        return false;
    if (!(take_digits(&p, 1, 2, &hour) && take_char(&p, ':') && take_digits(&p, 1, 2, &minute) &&
          take_char(&p, ':')) ||
        *p < '0' || *p > '9')
        return false;
    char *end;
    double second = strtod(p, &end);
    if (!std::isfinite(second) || !at_value_end(end))
        return false;
    suds_message[0] = '\0';
    // Month 0 makes the day a day of the year.
    double t = date_to_epoch(static_cast<int16_t>(negative_year ? -year : year),
                             static_cast<int16_t>(month), static_cast<int16_t>(day),
                             static_cast<int16_t>(hour), static_cast<int16_t>(minute), second);
    if (t == 0.0 && suds_message[0] != '\0')
        return false;
    *seconds = t;
    return true;
}

// True when the value text (up to the description) cannot be a time of the
// dated form of the run, though parse_time would make some date of it: no
// digit at all, one plain number (seconds written unformatted), or the mark
// of the other dated form ('*' of day-of-year, '/' of month/day).
bool is_not_this_date_form(const char *line, bool month_day)
{
    bool has_digit = false;
    for (const char *p = line; *p != '\0' && *p != ';'; ++p) {
        if (*p >= '0' && *p <= '9')
            has_digit = true;
        if (*p == (month_day ? '*' : '/'))
            return true;
    }
    if (!has_digit)
        return true;
    char *end;
    strtod(line, &end);
    return end != line && at_value_end(end);
}

// Reads a time in the date form of the run into *seconds. Returns false
// when the text holds no time of that form.
bool read_time_text(const char *line, double *seconds)
{
    if (brelin.date_form == READ_DATE_UNFORMATTED) {
        char *end;
        double value = strtod(line, &end);
        if (end == line)
            return false;
        *seconds = value;
        return true;
    }
    if (is_unset_time_text(line)) {
        *seconds = SUDS_UNSET_TIME;
        return true;
    }
    bool month_day = brelin.date_form == READ_DATE_MONTH_DAY;
    if (read_full_year_time(line, month_day, seconds))
        return true;
    if (is_not_this_date_form(line, month_day))
        return false;
    suds_message[0] = '\0';
    double value = parse_time(line, month_day ? 1 : 0);
    if (value == 0.0 && suds_message[0] != '\0')
        return false;
    *seconds = value;
    return true;
}

// Stores a time held as int32. Returns 0 when the text holds no time; a
// time that does not fit is reported here and leaves the field as it was.
int16_t store_time32(const char *line, uint8_t *dst)
{
    if (brelin.date_form == READ_DATE_UNFORMATTED) {
        int64_t value;
        if (!read_integer(line, 10, &value))
            return 0;
        suds_store_int32(dst, static_cast<int32_t>(value));
        return 1;
    }
    double seconds;
    if (!read_time_text(line, &seconds))
        return 0;
    seconds = std::trunc(seconds);
    if (!(seconds >= INT32_MIN && seconds <= INT32_MAX)) {
        report_line_fault("time out of range");
        return 1;
    }
    suds_store_int32(dst, static_cast<int32_t>(seconds));
    return 1;
}

// Stores a time held as a double. Returns 0 when the text holds no time.
int16_t store_time(const char *line, uint8_t *dst)
{
    double seconds;
    if (!read_time_text(line, &seconds))
        return 0;
    suds_store_double(dst, seconds);
    return 1;
}

// Stores up to count singles given one after the other on line; elements
// not given keep their value (a line of one element sets the first only,
// as older files give it). Returns 1 for one element or all count of them
// and nothing else before the description; 0 when a text that is no number
// stands among them or not even the first is there; FIELD_VALUE_COUNT_WRONG
// for any other number of elements. What was read is stored either way.
int16_t store_floats(const char *line, uint8_t *dst, int32_t count)
{
    const char *p = line;
    int32_t given = 0;
    for (;;) {
        char *end;
        float value = strtof(p, &end);
        if (end == p)
            break;
        if (given < count)
            suds_store_float(dst + 4 * given, value);
        ++given;
        p = end;
    }
    if (count <= 1)
        return given > 0;
    if (given == 0 || !at_value_end(p))
        return 0;
    return given == 1 || given == count ? 1 : FIELD_VALUE_COUNT_WRONG;
}

// Stores the integer of line in bytes (1, 2 or 4, low bits kept). Returns
// 0 when the line holds no number.
int16_t store_integer(const char *line, int base, uint8_t *dst, int bytes)
{
    int64_t value;
    if (!read_integer(line, base, &value))
        return 0;
    if (bytes == 1)
        dst[0] = static_cast<uint8_t>(value);
    else if (bytes == 2)
        suds_store_uint16(dst, static_cast<uint16_t>(value));
    else
        suds_store_uint32(dst, static_cast<uint32_t>(value));
    return 1;
}

// Stores a text field: up to count characters of line (a full-width text
// comes back whole and unterminated), the rest NUL, trailing blanks dropped.
void store_text(const char *line, uint8_t *dst, int32_t count)
{
    char *field = reinterpret_cast<char *>(dst);
    size_t taken = strnlen(line, static_cast<size_t>(count));
    memset(field, 0, static_cast<size_t>(count));
    memcpy(field, line, taken);
    trim_trailing_blanks(field, count);
}

}  // namespace

int16_t parse_field_value(const char *line, uint8_t *dst, int32_t code, int32_t count)
{
    switch (code) {
    case SUDS_FIELD_CHAR:
        dst[0] = static_cast<uint8_t>(line[0]);
        return 1;
    case SUDS_FIELD_INT8:
        return store_integer(line, 10, dst, 1);
    case SUDS_FIELD_TEXT:
        store_text(line, dst, count);
        return 1;
    case SUDS_FIELD_HEX8:
        // Written in hexadecimal, a byte above 127 sign-extended (ffffff80).
        return store_integer(line, 16, dst, 1);
    case SUDS_FIELD_INT16:
    case SUDS_FIELD_FLAGS16:
        return store_integer(line, 10, dst, 2);
    case SUDS_FIELD_INT32:
        return store_integer(line, 10, dst, 4);
    case SUDS_FIELD_FLOAT:
        return store_floats(line, dst, count);
    case SUDS_FIELD_DOUBLE:
    case SUDS_FIELD_LAT_LON: {
        char *end;
        double value = strtod(line, &end);
        if (end == line)
            return 0;
        suds_store_double(dst, value);
        return 1;
    }
    case SUDS_FIELD_TIME32:
        return store_time32(line, dst);
    case SUDS_FIELD_EPOCH_TIME:
        return store_time(line, dst);
    default:
        fprintf(stderr, "WARNING: unrecognized field type: %d at line: %ld\n",
                static_cast<int>(code), static_cast<long>(brelin.line_number));
        return 1;
    }
}

namespace {

// Reads the line of a field record that has one value line into the field,
// reporting what it could not read. Returns 1, or 0 when the line read
// failed.
int16_t read_value_line(const SudsFieldDesc &record, uint8_t *field)
{
    if (!read_struct_line())
        return 0;
    int16_t status = parse_field_value(brelin.line, field, record.field_type, record.count);
    if (status == 0)
        report_unread_value(record.description);
    else if (status == FIELD_VALUE_COUNT_WRONG)
        report_line_fault("wrong number of values for %s", record.description);
    return 1;
}

}  // namespace

int16_t read_struct_fields(int32_t type, uint8_t *base)
{
    for (int32_t index = suds_first_field[type];
         index < SUDS_FIELD_COUNT && suds_field_table[index].struct_type == type; ++index) {
        const SudsFieldDesc &record = suds_field_table[index];
        uint8_t *field = base + record.offset;
        switch (record.field_type) {
        case SUDS_FIELD_SUB_ARRAY:
            if (!read_calibration_lines(record, field))
                return 0;
            break;
        case SUDS_FIELD_COMPLEX:
            // The writer gives a ComplexNumber no line of its own.
            break;
        case SUDS_FIELD_STATION_ID:
        case SUDS_FIELD_LONG_STATION_ID:
            if (!read_struct_fields(record.sub_type, field))
                return 0;
            break;
        default:
            if (!read_value_line(record, field))
                return 0;
            break;
        }
    }
    return 1;
}

int16_t read_struct_block(void)
{
    ++brelin.structure_count;
    const char *p = skip_to_digit(brelin.line + 1);
    int32_t type = read_digits(&p);
    if (type < 1 || type >= SUDS_TYPE_COUNT) {
        fprintf(stderr, "WARNING: unrecognized struct type: %d at line %ld\n",
                static_cast<int>(type), static_cast<long>(brelin.line_number));
        return read_input_line();
    }
    SudsStructBuffer image;
    memset(&image, 0, sizeof image);
    image.type = static_cast<int16_t>(type);
    suds_init_struct(&image);
    p = skip_to_digit(p);
    image.data_length = read_digits(&p);
    print_progress(image.type, image.data_length);

    if (!read_struct_fields(image.type, image.body))
        return 0;
    int32_t tag_position = suds_tell(brelin.output_fd);
    if (!suds_write_struct(brelin.output_fd, &image)) {
        fprintf(stderr, "%s\n", suds_error_text());
        return 0;
    }
    if (image.data_length == 0) {
        // The structure's last line is consumed: hand the next one to the
        // dispatcher, so a value that begins with '$' is never taken for a
        // structure line.
        return read_input_line();
    }
    int16_t status = read_data_lines(image, tag_position);
    if (status == 0)
        return 0;
    if (status == DATA_LINES_CUT_SHORT)
        return 1;
    if (!read_input_line())
        return 0;
    // The writer ends a structure's data with an empty line, the next
    // structure or comment, or the end of the file: any other line is one
    // data line too many.
    if (!brelin.end_of_input && !line_is_blank_from(0) && brelin.line[0] != '$' &&
        brelin.line[0] != ';')
        report_line_fault("data line beyond the data");
    return 1;
}
