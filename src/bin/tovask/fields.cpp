// The structure line and field lines of one structure: one line per record
// of the field table, embedded identifiers expanded in place, the
// calibration array as pole and zero lines, arrays of singles on one line,
// times in the chosen date form.
#include <cstring>
#include <string>

#include "numfmt.h"
#include "timeutil.h"
#include "tovask.h"

namespace {

// Bytes between the CalibPoints of a Calibration's array.
constexpr int32_t CALIB_POINT_SIZE = 16;

// Two-digit years are read back with the pivot 70 (1970 to 2069).
constexpr int16_t FIRST_TWO_DIGIT_YEAR = 1970;
constexpr int16_t LAST_TWO_DIGIT_YEAR = 2069;

// The text of a time in layout 11 or 12. A time whose two-digit year would
// come back in another century, and the one real instant whose two-digit
// text is the unset time's, get the year in full; every other time, and the
// unset time itself, keep the layout's two-digit text.
const char *format_field_time(double seconds, int16_t layout)
{
    static char full_year_text[64];
    if (seconds == SUDS_UNSET_TIME || !(seconds >= EPOCH_TIME_MIN && seconds < EPOCH_TIME_END))
        return format_time(seconds, layout);
    int16_t year, month, day, hour, minute;
    double second;
    epoch_to_date(seconds, &year, &month, &day, &hour, &minute, &second);
    if (year >= FIRST_TWO_DIGIT_YEAR && year <= LAST_TWO_DIGIT_YEAR) {
        char unset_text[FORMAT_BUFFER_SIZE];
        snprintf(unset_text, sizeof unset_text, "%s", format_time(SUDS_UNSET_TIME, layout));
        const char *text = format_time(seconds, layout);
        if (strcmp(text, unset_text) != 0)
            return text;
    }
    if (layout == DATE_FORM_DAY_OF_YEAR) {
        int doy = day_of_year(month, day, is_leap_year(year, CALENDAR_GREGORIAN));
        snprintf(full_year_text, sizeof full_year_text, "%04d*%03d+%02d:%02d:%09.06f", year, doy,
                 hour, minute, second);
    } else {
        snprintf(full_year_text, sizeof full_year_text, "%02d/%02d/%04d %02d:%02d:%09.6f", month,
                 day, year, hour, minute, second);
    }
    return full_year_text;
}

// Writes a time field in the date form of the run.
void write_time_line(const SudsFieldDesc &record, double seconds, const char *plain_format,
                     bool whole_seconds)
{
    if (tovask.date_form == DATE_FORM_UNFORMATTED) {
        if (whole_seconds)
            write_field_line(record.description, plain_format, static_cast<long>(seconds));
        else
            write_field_line(record.description, plain_format, seconds);
        return;
    }
    write_field_line(record.description, "%s", format_field_time(seconds, tovask.date_form));
}

// Writes a text field with its record's format, never reading past the field
// (a full field has no terminator) nor past the body.
void write_text_line(const SudsFieldDesc &record, const uint8_t *field, int32_t room)
{
    int32_t length = record.count < room ? record.count : room;
    char text[SUDS_MAX_BODY + 1];
    int32_t used = 0;
    while (used < length && field[used] != 0) {
        text[used] = static_cast<char>(field[used]);
        ++used;
    }
    text[used] = '\0';
    write_field_line(record.description, record.format, text);
}

// Writes a field of singles: every element with the record's format, one
// blank between them, all on the field's line.
void write_float_line(const SudsFieldDesc &record, const uint8_t *field, const uint8_t *body_end)
{
    if (record.count <= 1) {
        write_field_line(record.description, record.format,
                         static_cast<double>(suds_load_float(field)));
        return;
    }
    std::string value;
    char element[64];
    for (int32_t k = 0; k < record.count && field + 4 * (k + 1) <= body_end; ++k) {
        snprintf(element, sizeof element, record.format,
                 static_cast<double>(suds_load_float(field + 4 * k)));
        if (k > 0)
            value += ' ';
        value += element;
    }
    write_whole_field_line(record.description, value.c_str());
}

// Writes the 30 pole and zero lines of a Calibration's array at points.
void write_calibration_lines(const SudsFieldDesc &record, const uint8_t *points)
{
    for (int32_t k = 0; k < record.count; ++k) {
        const uint8_t *point = points + CALIB_POINT_SIZE * k;
        const char *names[2] = {"pole %d", "zero %d"};
        for (int side = 0; side < 2; ++side) {
            const uint8_t *complex = point + 8 * side;
            char real[40], imaginary[40], name[24];
            platform_format_exp3(real, sizeof real, "%.4e", suds_load_float(complex));
            platform_format_exp3(imaginary, sizeof imaginary, "%.4e", suds_load_float(complex + 4));
            snprintf(name, sizeof name, names[side], static_cast<int>(k + 1));
            write_field_line(name, "%s + i%s", real, imaginary);
        }
    }
}

// Writes the lines of every record of type, whose body begins at base;
// body_end bounds every field read.
void write_record_lines(int32_t type, const uint8_t *base, const uint8_t *body_end)
{
    for (int32_t index = suds_first_field[type];
         index < SUDS_FIELD_COUNT && suds_field_table[index].struct_type == type; ++index) {
        const SudsFieldDesc &record = suds_field_table[index];
        const uint8_t *field = base + record.offset;
        const char *name = record.description;
        switch (record.field_type) {
        case SUDS_FIELD_CHAR:
            write_field_line(name, record.format, static_cast<int>(static_cast<char>(field[0])));
            break;
        case SUDS_FIELD_INT8:
            write_field_line(name, record.format, static_cast<int>(static_cast<int8_t>(field[0])));
            break;
        case SUDS_FIELD_TEXT:
            write_text_line(record, field, static_cast<int32_t>(body_end - field));
            break;
        case SUDS_FIELD_HEX8:
            // The byte is taken signed, so 0x80 shows as ffffff80.
            write_field_line(name, record.format,
                             static_cast<unsigned>(static_cast<int>(static_cast<int8_t>(field[0]))));
            break;
        case SUDS_FIELD_INT16:
            write_field_line(name, record.format, static_cast<int>(suds_load_int16(field)));
            break;
        case SUDS_FIELD_INT32:
            write_field_line(name, record.format, static_cast<long>(suds_load_int32(field)));
            break;
        case SUDS_FIELD_FLOAT:
            write_float_line(record, field, body_end);
            break;
        case SUDS_FIELD_DOUBLE:
        case SUDS_FIELD_LAT_LON:
            write_field_line(name, record.format, suds_load_double(field));
            break;
        case SUDS_FIELD_TIME32:
            write_time_line(record, suds_load_int32(field), "%ld", true);
            break;
        case SUDS_FIELD_EPOCH_TIME:
            write_time_line(record, suds_load_double(field), "%lf", false);
            break;
        case SUDS_FIELD_FLAGS16:
            write_field_line(name, record.format, static_cast<unsigned>(suds_load_uint16(field)));
            break;
        case SUDS_FIELD_STATION_ID:
        case SUDS_FIELD_LONG_STATION_ID:
            write_record_lines(record.sub_type, field, body_end);
            break;
        case SUDS_FIELD_SUB_ARRAY:
            write_calibration_lines(record, field);
            break;
        default:
            // Code 14: a ComplexNumber has no line of its own.
            break;
        }
    }
}

}  // namespace

int16_t write_struct_fields(const SudsStructBuffer *image)
{
    if (image->type < 1 || image->type >= SUDS_TYPE_COUNT) {
        out_printf("\n;Unrecognized struct type: %d, with data length: %ld\n:",
                   static_cast<int>(image->type), static_cast<long>(image->data_length));
        return 0;
    }
    if (image->type == SudsType::Comment)
        return 1;
    out_printf("\n$ %d %ld ; %s structure\n", static_cast<int>(image->type),
               static_cast<long>(image->data_length), suds_struct_names[image->type].name);
    write_record_lines(image->type, image->body, image->body + SUDS_MAX_BODY);
    return 1;
}
