// The SUDS structure initialiser: walks the field table for a structure type
// and turns each record's no-value default text into its binary form, going
// down into embedded identifiers and Calibration's array of CalibPoints.
#include "suds_init.h"

#include <cstdlib>
#include <cstring>

#include "suds_bytes.h"

namespace {

// Elements of a code-13 array lie this far apart (the size of a CalibPoints,
// the only type the table keeps in such an array).
constexpr int32_t SUDS_SUB_ARRAY_STRIDE = 16;

// The integer value of a default text: optional sign and decimal digits,
// stopping at the first other character ("-32767." gives -32767).
long default_integer(const char *text)
{
    return strtol(text, nullptr, 10);
}

}  // namespace

void suds_init_field(const SudsFieldDesc *record, uint8_t *address)
{
    const char *text = record->default_text;
    switch (record->field_type) {
    case SUDS_FIELD_CHAR:
        address[0] = static_cast<uint8_t>(text[0]);
        break;
    case SUDS_FIELD_INT8:
    case SUDS_FIELD_HEX8:
        address[0] = static_cast<uint8_t>(default_integer(text));
        break;
    case SUDS_FIELD_TEXT: {
        // The text and its NUL, never more than the field holds.
        size_t bytes = strlen(text) + 1;
        if (bytes > static_cast<size_t>(record->count))
            bytes = static_cast<size_t>(record->count);
        memcpy(address, text, bytes);
        break;
    }
    case SUDS_FIELD_INT16:
    case SUDS_FIELD_FLAGS16:
        suds_store_int16(address, static_cast<int16_t>(default_integer(text)));
        break;
    case SUDS_FIELD_INT32:
    case SUDS_FIELD_TIME32:
        suds_store_int32(address, static_cast<int32_t>(default_integer(text)));
        break;
    case SUDS_FIELD_FLOAT:
        suds_store_float(address, static_cast<float>(strtod(text, nullptr)));
        break;
    case SUDS_FIELD_DOUBLE:
    case SUDS_FIELD_EPOCH_TIME:
    case SUDS_FIELD_LAT_LON:
        suds_store_double(address, strtod(text, nullptr));
        break;
    default:
        // Codes 9, 13, 14 and 16 are set through their sub-structures.
        break;
    }
}

void suds_init_fields(uint8_t *base, int32_t type)
{
    if (type < 0 || type >= SUDS_TYPE_COUNT)
        return;
    for (int32_t i = suds_first_field[type];
         i < SUDS_FIELD_COUNT && suds_field_table[i].struct_type == type; i++) {
        const SudsFieldDesc *record = &suds_field_table[i];
        uint8_t *field = base + record->offset;
        if (record->field_type == SUDS_FIELD_SUB_ARRAY) {
            for (int32_t k = 0; k < record->count; k++) {
                uint8_t *element = field + SUDS_SUB_ARRAY_STRIDE * k;
                if (record->sub_type != 0)
                    suds_init_fields(element, record->sub_type);
                else
                    suds_init_field(record, element);
            }
        } else if (record->sub_type != 0) {
            suds_init_fields(field, record->sub_type);
        } else {
            suds_init_field(record, field);
        }
    }
}

void suds_init_struct(SudsStructBuffer *buf)
{
    buf->data_length = 0;
    if (buf->type < 0 || buf->type >= SUDS_TYPE_COUNT)
        return;
    memset(buf->body, 0, static_cast<size_t>(suds_struct_size[buf->type]));
    suds_init_fields(buf->body, buf->type);
}
