// One structure of the ASCII form back into a SUDS structure: the '$' line
// gives type and data length, then one value line per field record in
// table order (embedded identifiers expanded, the calibration array as pole
// and zero lines), each value read from column 0 by its field type code.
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

// Decimal integer at the start of text (0 when there is none).
int64_t decimal_integer(const char *text, int base = 10)
{
    return strtoll(text, nullptr, base);
}

// Reads "real + iimaginary" into two singles; a part not found keeps its value.
void parse_complex_pair(const char *line, uint8_t *real_dst, uint8_t *imaginary_dst)
{
    char *end;
    float real = strtof(line, &end);
    if (end == line)
        return;
    suds_store_float(real_dst, real);
    const char *p = end;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p++ != '+')
        return;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (*p++ != 'i')
        return;
    float imaginary = strtof(p, &end);
    if (end != p)
        suds_store_float(imaginary_dst, imaginary);
}

// Reads the 30 pole and zero lines of a Calibration's array at points.
int16_t read_calibration_lines(const SudsFieldDesc &record, uint8_t *points)
{
    for (int32_t k = 0; k < record.count; ++k) {
        uint8_t *point = points + CALIB_POINT_SIZE * k;
        for (int side = 0; side < 2; ++side) {
            if (!read_struct_line())
                return 0;
            parse_complex_pair(brelin.line, point + 8 * side, point + 8 * side + 4);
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

// Reads a time held as a double in the date form of the run.
double parse_time_field(const char *line)
{
    if (brelin.date_form == READ_DATE_UNFORMATTED)
        return strtod(line, nullptr);
    if (is_unset_time_text(line))
        return SUDS_UNSET_TIME;
    return parse_time(line, brelin.date_form == READ_DATE_MONTH_DAY ? 1 : 0);
}

// Stores a time held as int32; a time that does not fit is refused.
void store_time32(const char *line, uint8_t *dst)
{
    if (brelin.date_form == READ_DATE_UNFORMATTED) {
        suds_store_int32(dst, static_cast<int32_t>(decimal_integer(line)));
        return;
    }
    double seconds = std::trunc(parse_time_field(line));
    if (!(seconds >= INT32_MIN && seconds <= INT32_MAX)) {
        fprintf(stderr, "WARNING: time out of range at line: %ld\n",
                static_cast<long>(brelin.line_number));
        return;
    }
    suds_store_int32(dst, static_cast<int32_t>(seconds));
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

void parse_field_value(const char *line, uint8_t *dst, int32_t code, int32_t count)
{
    switch (code) {
    case SUDS_FIELD_CHAR:
        dst[0] = static_cast<uint8_t>(line[0]);
        break;
    case SUDS_FIELD_INT8:
        dst[0] = static_cast<uint8_t>(decimal_integer(line));
        break;
    case SUDS_FIELD_TEXT:
        store_text(line, dst, count);
        break;
    case SUDS_FIELD_HEX8:
        // Written in hexadecimal, a byte above 127 sign-extended (ffffff80).
        dst[0] = static_cast<uint8_t>(decimal_integer(line, 16));
        break;
    case SUDS_FIELD_INT16:
    case SUDS_FIELD_FLAGS16:
        suds_store_uint16(dst, static_cast<uint16_t>(decimal_integer(line)));
        break;
    case SUDS_FIELD_INT32:
        suds_store_uint32(dst, static_cast<uint32_t>(decimal_integer(line)));
        break;
    case SUDS_FIELD_FLOAT:
        suds_store_float(dst, strtof(line, nullptr));
        break;
    case SUDS_FIELD_DOUBLE:
    case SUDS_FIELD_LAT_LON:
        suds_store_double(dst, strtod(line, nullptr));
        break;
    case SUDS_FIELD_TIME32:
        store_time32(line, dst);
        break;
    case SUDS_FIELD_EPOCH_TIME:
        suds_store_double(dst, parse_time_field(line));
        break;
    default:
        fprintf(stderr, "WARNING: unrecognized field type: %d at line: %ld\n",
                static_cast<int>(code), static_cast<long>(brelin.line_number));
        break;
    }
}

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
            if (!read_struct_line())
                return 0;
            parse_field_value(brelin.line, field, record.field_type, record.count);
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
    if (!suds_write_struct(brelin.output_fd, &image)) {
        fprintf(stderr, "%s\n", suds_error_text());
        return 0;
    }
    if (image.data_length != 0 && !read_data_lines(image))
        return 0;
    // The structure's last line is consumed: hand the next one to the
    // dispatcher, so a value that begins with '$' is never taken for a
    // structure line.
    return read_input_line();
}
