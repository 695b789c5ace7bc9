// MORIVAN's record input: cuts the input into records of the length each
// record's Blockette 1000 announces (4096 bytes without it), refuses records
// that are not big-endian Steim-1, and reports bytes at the end that do not
// make a whole record. Decoding is seed_record.cpp's.
#include <cstdio>
#include <cstring>

#include "morivan.h"

namespace {

enum {
    MIN_LENGTH_EXPONENT = 8,   // 256 bytes
    MAX_LENGTH_EXPONENT = 12,  // 4096 bytes, the buffer's size
};

// Drops the record read before and reads on until the buffer is full or the
// input ends. Returns false on a read error.
bool refill(RecordInput *input)
{
    int kept = input->filled - input->record_length;
    if (kept > 0 && input->record_length > 0)
        memmove(input->buffer, input->buffer + input->record_length, static_cast<size_t>(kept));
    input->filled = kept;
    input->record_length = 0;
    while (input->filled < SEED_RECORD_LENGTH) {
        size_t got = fread(input->buffer + input->filled, 1,
                           static_cast<size_t>(SEED_RECORD_LENGTH - input->filled), input->file);
        input->filled += static_cast<int>(got);
        if (got == 0)
            return !ferror(input->file);
    }
    return true;
}

// The record length that Blockette 1000 announces, or 0 after an ERROR
// naming the record when MORIVAN cannot read such a record.
int announced_length(const SeedDataFormat &format, long record_number)
{
    if (format.little_endian_header || format.word_order != SEED_WORD_ORDER_BIG_ENDIAN) {
        conversion_log_printf("\nERROR: unsupported word order on record: %ld, word order: %s, "
                              "only big-endian records are read\n",
                              record_number,
                              format.little_endian_header || format.word_order == 0
                                  ? "little-endian"
                                  : "unknown");
        return 0;
    }
    if (format.encoding != SEED_ENCODING_STEIM1) {
        conversion_log_printf("\nERROR: unsupported encoding on record: %ld, encoding: %u, "
                              "only Steim-1 (%d) is read\n",
                              record_number, format.encoding, SEED_ENCODING_STEIM1);
        return 0;
    }
    if (format.record_length_exponent < MIN_LENGTH_EXPONENT ||
        format.record_length_exponent > MAX_LENGTH_EXPONENT) {
        conversion_log_printf("\nERROR: unsupported record length on record: %ld, length: 2^%u, "
                              "only %d to %d bytes are read\n",
                              record_number, format.record_length_exponent,
                              SEED_MIN_RECORD_LENGTH, SEED_RECORD_LENGTH);
        return 0;
    }
    return 1 << format.record_length_exponent;
}

}  // namespace

RecordRead read_next_record(RecordInput *input, long record_number)
{
    if (!refill(input)) {
        conversion_log_printf("\nERROR: read error in: %s\n", conversion_paths.input);
        return RecordRead::Failed;
    }
    if (input->filled == 0)
        return RecordRead::End;

    int length = SEED_RECORD_LENGTH;
    SeedDataFormat format = seed_find_data_format(input->buffer, input->filled);
    if (format.found) {
        length = announced_length(format, record_number);
        if (length == 0)
            return RecordRead::Failed;
    }
    if (input->filled < length) {
        conversion_log_printf("\nWARNING: %d bytes at the end of %s do not make a whole record, "
                              "not used\n",
                              input->filled, conversion_paths.input);
        input->filled = 0;
        return RecordRead::End;
    }
    input->record_length = length;
    return RecordRead::Record;
}
