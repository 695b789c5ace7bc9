// PCL raster row compression for ZANTEL: PackBits (method 2), delta row
// against the previously sent row (method 3), and the choice of method for
// each row by the LaserJet model.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t PCL_ROW_BYTES = 300;           // 2400 dots
constexpr size_t PCL_ENCODE_BUFFER_BYTES = 600;  // above the longest encoding of a row

// Encodes length bytes of row with PackBits into output (at least
// length + length / 128 + 1 bytes). Returns the number of bytes written.
size_t packbits_encode(unsigned char *output, const unsigned char *row, size_t length);

// Encodes row against seed_row (both length bytes) as PCL delta-row commands
// into output (at least 2 * length + 40 bytes). Returns the number of bytes
// written, 0 when the row equals the seed row.
size_t delta_row_encode(unsigned char *output, const unsigned char *seed_row,
                        const unsigned char *row, size_t length);

// How one row goes to the printer.
struct PclRowChoice {
    int method;                  // 0, 2 or 3
    const char *method_text;     // "0m", "2m", "3m"
    const unsigned char *data;   // the row itself or one of the encode buffers
    size_t length;               // bytes of data, at most PCL_ROW_BYTES
};

// Chooses the method for a row of PCL_ROW_BYTES by model (1 uncompressed, 2
// PackBits when shorter, 3 the shorter of PackBits and delta row). Under
// model 3 seed_row becomes the row. The choice points into row or into the
// caller's encode buffers (PCL_ENCODE_BUFFER_BYTES each).
PclRowChoice pcl_choose_row_method(int model, const unsigned char *row, unsigned char *seed_row,
                                   unsigned char *packbits_buffer, unsigned char *delta_buffer);
