// The SUDS field-description table and its three companions, indexed by
// structure type: first record, body size and display name. Constant data;
// the order of the records is the order of the SUDS ASCII form.
#pragma once

#include <cstdint>

#include "suds_types.h"

// One field of one structure type.
struct SudsFieldDesc {
    int32_t struct_type;       // 0 to 33
    const char *description;   // field name as shown in the ASCII form
    int32_t field_type;        // field type code 1 to 16 (SudsFieldCode)
    int32_t count;             // characters of a text, elements of an array, else 1
    int32_t offset;            // byte offset in the body or enclosing sub-structure
    const char *default_text;  // no-value default, converted by the initialiser
    const char *format;        // printf format ("" for codes 9, 13, 14, 16)
    int32_t sub_type;          // 1, 23, 24 or 33 for codes 9, 13, 14, 16; else 0
};

// One entry of the display-name table; type equals its index.
struct SudsStructName {
    int32_t type;
    const char *name;
};

inline constexpr int32_t SUDS_FIELD_COUNT = 287;

// All fields, the records of each type contiguous, types ascending. A type's
// records run from suds_first_field[type] while struct_type equals the type.
extern const SudsFieldDesc suds_field_table[SUDS_FIELD_COUNT];

// Number of the first record of each type in suds_field_table.
extern const int32_t suds_first_field[SUDS_TYPE_COUNT];

// Body size in bytes of each type (the structure length the writer stores).
extern const int32_t suds_struct_size[SUDS_TYPE_COUNT];

// Display name of each type ("Calib/Points", "Complex Number", ...).
extern const SudsStructName suds_struct_names[SUDS_TYPE_COUNT];
