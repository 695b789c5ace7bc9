// Little-endian load and store of the numbers that SUDS files and bodies hold,
// at a byte pointer, whatever the host's byte order or alignment. Every body
// field and data block of the suite is read and written through these; no
// byte buffer is ever cast to a struct.
#pragma once

#include <bit>
#include <cstdint>

#include "suds_types.h"

// Loads an unsigned 16-bit little-endian number from p[0..1].
inline uint16_t suds_load_uint16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Loads a signed 16-bit little-endian number from p[0..1].
inline int16_t suds_load_int16(const uint8_t *p)
{
    return static_cast<int16_t>(suds_load_uint16(p));
}

// Loads an unsigned 32-bit little-endian number from p[0..3].
inline uint32_t suds_load_uint32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Loads a signed 32-bit little-endian number from p[0..3].
inline int32_t suds_load_int32(const uint8_t *p)
{
    return static_cast<int32_t>(suds_load_uint32(p));
}

// Loads an IEEE single from p[0..3].
inline float suds_load_float(const uint8_t *p)
{
    return std::bit_cast<float>(suds_load_uint32(p));
}

// Loads an IEEE double from p[0..7].
inline double suds_load_double(const uint8_t *p)
{
    uint64_t bits = static_cast<uint64_t>(suds_load_uint32(p)) |
                    (static_cast<uint64_t>(suds_load_uint32(p + 4)) << 32);
    return std::bit_cast<double>(bits);
}

// Stores an unsigned 16-bit number little-endian at p[0..1].
inline void suds_store_uint16(uint8_t *p, uint16_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}

// Stores a signed 16-bit number little-endian at p[0..1].
inline void suds_store_int16(uint8_t *p, int16_t value)
{
    suds_store_uint16(p, static_cast<uint16_t>(value));
}

// Stores an unsigned 32-bit number little-endian at p[0..3].
inline void suds_store_uint32(uint8_t *p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Stores a signed 32-bit number little-endian at p[0..3].
inline void suds_store_int32(uint8_t *p, int32_t value)
{
    suds_store_uint32(p, static_cast<uint32_t>(value));
}

// Stores an IEEE single at p[0..3].
inline void suds_store_float(uint8_t *p, float value)
{
    suds_store_uint32(p, std::bit_cast<uint32_t>(value));
}

// Stores an IEEE double at p[0..7].
inline void suds_store_double(uint8_t *p, double value)
{
    uint64_t bits = std::bit_cast<uint64_t>(value);
    suds_store_uint32(p, static_cast<uint32_t>(bits));
    suds_store_uint32(p + 4, static_cast<uint32_t>(bits >> 32));
}

// Decodes the 12 bytes of a structure tag at p.
inline StructureTag suds_tag_load(const uint8_t *p)
{
    StructureTag tag;
    tag.sync_char = static_cast<char>(p[SUDS_TAG_SYNC]);
    tag.machine_type = static_cast<char>(p[SUDS_TAG_MACHINE]);
    tag.struct_type = suds_load_int16(p + SUDS_TAG_TYPE);
    tag.struct_length = suds_load_int32(p + SUDS_TAG_STRUCT_LENGTH);
    tag.data_length = suds_load_int32(p + SUDS_TAG_DATA_LENGTH);
    return tag;
}

// Encodes a structure tag into the 12 bytes at p.
inline void suds_tag_store(uint8_t *p, const StructureTag &tag)
{
    p[SUDS_TAG_SYNC] = static_cast<uint8_t>(tag.sync_char);
    p[SUDS_TAG_MACHINE] = static_cast<uint8_t>(tag.machine_type);
    suds_store_int16(p + SUDS_TAG_TYPE, tag.struct_type);
    suds_store_int32(p + SUDS_TAG_STRUCT_LENGTH, tag.struct_length);
    suds_store_int32(p + SUDS_TAG_DATA_LENGTH, tag.data_length);
}
