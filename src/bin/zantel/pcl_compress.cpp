// The two PCL row encoders and the per-row choice between them. Each encoder
// makes one pass over the row into a buffer the caller owns; nothing is
// allocated per row.
#include "pcl_compress.h"

#include <cstring>

// In PackBits headers, a run of n bytes is stored as 257 - n (2 gives 255, 128 gives 129) and a
// literal of n bytes as n - 1 (0 to 127).
static constexpr size_t PACKBITS_MAX_RUN = 128;
// A delta command byte holds count - 1 in its top three bits, so at most 8 bytes, and the offset
// in its low five bits; 31 there means extension bytes follow.
static constexpr size_t DELTA_MAX_COUNT = 8;
static constexpr size_t DELTA_OFFSET_IN_COMMAND = 31;

// Equal neighbours at first and first + 1; a position past the row is never equal.
static bool pair_at(const unsigned char *row, size_t length, size_t first)
{
    // The bound check keeps the read of first + 1 inside the row.
    return first + 1 < length && row[first] == row[first + 1];
}

size_t packbits_encode(unsigned char *output, const unsigned char *row, size_t length)
{
    size_t written = 0;
    size_t position = 0;
    while (position < length) {
        if (pair_at(row, length, position)) {
            size_t run = 2;
            while (position + run < length && run < PACKBITS_MAX_RUN &&
                   row[position + run] == row[position])
                run++;
            output[written++] = static_cast<unsigned char>(257 - run);
            output[written++] = row[position];
            position += run;
            continue;
        }
        // Literal: a pair inside literal data stays in it; a pair right
        // after the candidate is taken in when no third equal byte follows.
        size_t literal = 1;
        size_t candidate = position + 1;
        while (literal < PACKBITS_MAX_RUN && candidate < length) {
            if (pair_at(row, length, candidate))
                break;
            // A B C C D becomes one literal of five bytes, while A B C C C becomes the literal A B
            // followed by a run of three C.
            if (pair_at(row, length, candidate + 1)) {
                literal++;
                // When the literal fills at the first byte of the pair, the pair starts the next
                // step.
                if (literal == PACKBITS_MAX_RUN || pair_at(row, length, candidate + 2))
                    break;
                literal++;
                candidate += 2;
                continue;
            }
            literal++;
            candidate++;
        }
        output[written++] = static_cast<unsigned char>(literal - 1);
        // The output gains one header byte per literal of up to 128 bytes, so it needs room for
        // length plus length / 128, rounded up.
        std::memcpy(output + written, row + position, literal);
        written += literal;
        position += literal;
    }
    return written;
}

size_t delta_row_encode(unsigned char *output, const unsigned char *seed_row,
                        const unsigned char *row, size_t length)
{
    size_t written = 0;
    size_t position = 0;
    size_t previous_end = 0;
    while (position < length) {
        if (row[position] == seed_row[position]) {
            position++;
            continue;
        }
        size_t stretch_start = position;
        while (position < length && row[position] != seed_row[position])
            position++;
        // The offset counts the unchanged bytes since the previous stretch ended; only the first
        // command of a stretch carries it, and the later ones get 0.
        size_t offset = stretch_start - previous_end;
        for (size_t first = stretch_start; first < position; first += DELTA_MAX_COUNT) {
            size_t count = position - first < DELTA_MAX_COUNT ? position - first : DELTA_MAX_COUNT;
            size_t offset_field = offset < DELTA_OFFSET_IN_COMMAND ? offset : DELTA_OFFSET_IN_COMMAND;
            // A count of 3 at offset 5 gives (2 << 5) | 5 = 69.
            output[written++] = static_cast<unsigned char>(((count - 1) << 5) | offset_field);
            if (offset >= DELTA_OFFSET_IN_COMMAND) {
                size_t rest = offset - DELTA_OFFSET_IN_COMMAND;
                // An offset of 300 is stored as field 31 followed by 255 and 14, and an offset of
                // 31 as field 31 followed by a 0 byte.
                while (rest >= 255) {
                    output[written++] = 255;
                    rest -= 255;
                }
                output[written++] = static_cast<unsigned char>(rest);
            }
            std::memcpy(output + written, row + first, count);
            written += count;
            offset = 0;
        }
        previous_end = position;
    }
    return written;
}

PclRowChoice pcl_choose_row_method(int model, const unsigned char *row, unsigned char *seed_row,
                                   unsigned char *packbits_buffer, unsigned char *delta_buffer)
{
    const PclRowChoice uncompressed = {0, "0m", row, PCL_ROW_BYTES};
    // Model 1 always sends the row as it is and leaves seed_row untouched.
    if (model == 1)
        return uncompressed;
    size_t packbits_length = packbits_encode(packbits_buffer, row, PCL_ROW_BYTES);
    const PclRowChoice packbits = {2, "2m", packbits_buffer, packbits_length};
    if (model == 2)
        return packbits_length < PCL_ROW_BYTES ? packbits : uncompressed;

    size_t delta_length = delta_row_encode(delta_buffer, seed_row, row, PCL_ROW_BYTES);
    // seed_row becomes this row only on this path, after the delta was made against the previous
    // row, so the next delta compares with this one.
    std::memcpy(seed_row, row, PCL_ROW_BYTES);
    // A row equal to the previous one gives a delta length of 0 and is sent as method 3 with no
    // data.
    if (delta_length < PCL_ROW_BYTES && delta_length < packbits_length)
        return {3, "3m", delta_buffer, delta_length};
    if (packbits_length < delta_length && packbits_length < PCL_ROW_BYTES)
        return packbits;
    return uncompressed;
}
