// The plot metafile as the drivers read it: record tags, payload sizes and
// the little-endian loaders for its 16-bit integers and 32-bit floats. The
// drivers never cast a byte buffer to a record; they load fields by offset.
#pragma once
#include <cfloat>
#include <cstdint>
#include <cstring>

enum VxgTag : int32_t {
    VXG_DRAW = 2,
    VXG_MOVE = 3,
    VXG_DRAW_RELATIVE = 12,
    VXG_MOVE_RELATIVE = 13,
    VXG_WINDOW = 32000,
    VXG_COLOUR = 32001,
    VXG_LINE_TYPE = 32002,
    VXG_END = -32767,
};

// Payload bytes after the 2-byte tag.
constexpr size_t VXG_PEN_PAYLOAD = 8;
constexpr size_t VXG_WINDOW_PAYLOAD = 16;
constexpr size_t VXG_VALUE_PAYLOAD = 2;

inline int16_t vxg_load_int16(const unsigned char *bytes)
{
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)));
}

inline float vxg_load_float32(const unsigned char *bytes)
{
    uint32_t bits = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                    (static_cast<uint32_t>(bytes[2]) << 16) |
                    (static_cast<uint32_t>(bytes[3]) << 24);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// A float or double turned into a 16-bit device coordinate: truncated toward
// zero, clamped to the int16 range, NaN taken as the lowest value (far off
// every page), so no conversion is ever undefined.
inline int16_t clamp_to_int16(double value)
{
    if (!(value > -32768.0))
        return INT16_MIN;
    if (value >= 32767.0)
        return INT16_MAX;
    return static_cast<int16_t>(value);
}

// A device coordinate fit for output text: finite values pass unchanged,
// infinities become +-32767 and NaN -32768 (as clamp_to_int16 takes them),
// so "nan" or "inf" never reaches a device.
inline double finite_device_value(double value)
{
    if (value != value)
        return -32768.0;
    if (value > DBL_MAX)
        return 32767.0;
    if (value < -DBL_MAX)
        return -32767.0;
    return value;
}
