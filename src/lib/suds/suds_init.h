// The SUDS structure initialiser: sets a body to the no-value defaults that
// the field table lists (numbers -32767, times the unset time, codes '_',
// networks "unk", names empty).
#pragma once

#include <cstdint>

#include "suds_fields.h"
#include "suds_types.h"

// Sets buf's data length to 0, clears the first suds_struct_size[type] body
// bytes and sets every field of buf->type (0 to 33, set by the caller) to its
// default. A type outside 0 to 33 only zeroes the data length.
void suds_init_struct(SudsStructBuffer *buf);

// Sets the fields of structure type (0 to 33) whose body begins at base; base
// must have room for every record of the type (records may lie beyond the
// type's body size, as Layers "spare" does, but never beyond SUDS_MAX_BODY).
void suds_init_fields(uint8_t *base, int32_t type);

// Converts the default text of one record into its binary form at address.
void suds_init_field(const SudsFieldDesc *record, uint8_t *address);
