// Mini-SEED data records as MORIVAN reads them: the fixed data header, the
// BTIME start time, the SEED sample-rate rule, the record's data format from
// Blockette 1000 and Steim-1 decoding. Records are big-endian Steim-1, of the
// length Blockette 1000 announces (256 to 4096 bytes), else 4096 bytes.
#pragma once

#include <cstdint>

#include "time_calendar.h"

enum {
    // The length of a record without Blockette 1000, and the longest read.
    SEED_RECORD_LENGTH = 4096,
    SEED_MIN_RECORD_LENGTH = 256,
    SEED_FIXED_HEADER_LENGTH = 48,
    STEIM1_FRAME_LENGTH = 64,
    STEIM1_WORDS_PER_FRAME = 16,
    // 63 frames of 15 data words with four differences each: the most
    // samples a 4096-byte record can carry, and the size of a sample buffer.
    STEIM1_MAX_SAMPLES = 3780,
};

// Byte offsets of the fixed data header fields.
enum {
    SEED_SEQUENCE = 0,           // 6 ASCII digits
    SEED_SEQUENCE_LENGTH = 6,
    SEED_QUALITY = 6,            // letter
    SEED_STATION = 8,            // 5 characters, blank-padded
    SEED_STATION_LENGTH = 5,
    SEED_LOCATION = 13,          // 2 characters
    SEED_CHANNEL = 15,           // 3 characters
    SEED_NETWORK = 18,           // 2 characters
    SEED_START_TIME = 20,        // BTIME, 10 bytes
    SEED_SAMPLE_COUNT = 30,      // uint16
    SEED_RATE_FACTOR = 32,       // int16
    SEED_RATE_MULTIPLIER = 34,   // int16
    SEED_ACTIVITY_FLAGS = 36,    // uint8, bit flags
    SEED_BLOCKETTES = 39,        // uint8, blockettes that follow
    SEED_TIME_CORRECTION = 40,   // int32, units of 0.0001 s
    SEED_DATA_OFFSET = 44,       // uint16, beginning of data
    SEED_FIRST_BLOCKETTE = 46,   // uint16, offset of the first blockette, 0 for none
};

// The activity flag saying that the start time already holds the time
// correction.
enum { SEED_TIME_CORRECTION_APPLIED = 0x02 };

// Byte offsets within a blockette, and Blockette 1000 (data only SEED).
enum {
    SEED_BLOCKETTE_TYPE = 0,       // uint16
    SEED_BLOCKETTE_NEXT = 2,       // uint16, offset of the next blockette, 0 at the end
    SEED_BLOCKETTE_HEAD_LENGTH = 4,
    SEED_B1000_TYPE = 1000,
    SEED_B1000_ENCODING = 4,       // uint8, SEED encoding format code
    SEED_B1000_WORD_ORDER = 5,     // uint8, 0 little-endian, 1 big-endian
    SEED_B1000_RECORD_LENGTH = 6,  // uint8, record length as a power of two
    SEED_B1000_LENGTH = 8,
    SEED_ENCODING_STEIM1 = 10,
    SEED_WORD_ORDER_BIG_ENDIAN = 1,
};

// What a record's Blockette 1000 announces. little_endian_header is set when
// the blockette was found only by reading the header little-endian.
struct SeedDataFormat {
    bool found;
    bool little_endian_header;
    uint8_t encoding;
    uint8_t word_order;
    uint8_t record_length_exponent;
};

// SEED BTIME: the record's start time.
struct SeedBtime {
    uint16_t year;
    uint16_t day_of_year;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
    uint16_t ticks;  // 0.0001 s
};

// The fields of the fixed data header that the suite uses. Texts are copied
// as they stand, blank-padded and not terminated.
struct SeedFixedHeader {
    char sequence[6];
    char quality;
    char station[5];
    char location[2];
    char channel[3];
    char network[2];
    SeedBtime start_time;
    uint16_t sample_count;
    int16_t rate_factor;
    int16_t rate_multiplier;
    uint8_t activity_flags;
    uint8_t blockettes_following;
    int32_t time_correction;  // 0.0001 s
    uint16_t data_offset;
};

// Loads a big-endian unsigned 16-bit number from p[0..1].
uint16_t from_be16(const uint8_t *p);

// Loads a big-endian unsigned 32-bit number from p[0..3].
uint32_t from_be32(const uint8_t *p);

// Decodes the fixed data header of the record (at least 48 bytes).
SeedFixedHeader seed_read_header(const uint8_t *record);

// Returns the record's sequence number: its six characters read as a
// decimal number (0 when they hold none).
long seed_sequence_number(const SeedFixedHeader &header);

// Looks for Blockette 1000 along the blockette chain of a record of which
// available bytes are at hand; only blockettes that lie wholly within them
// are read. The chain is followed big-endian, else little-endian. Returns
// what the blockette announces, found false when the record carries none.
SeedDataFormat seed_find_data_format(const uint8_t *record, int available);

// True when the start time names a real moment: year 1 to 32767, a day of
// that year, hour below 24, minute below 60, second up to 60 (a leap second)
// and ticks below 10000.
bool btime_is_valid(SeedBtime time);

// Returns the start time. The header's time correction is not added.
EpochTime btime_to_epoch(SeedBtime time);

// Returns the record's start time without its time correction, as a SUDS
// trace's initial sample time holds it: the BTIME, less the correction when
// the activity flags say the BTIME already holds it.
EpochTime seed_uncorrected_start(const SeedFixedHeader &header);

// Returns samples per second by the SEED rate-factor and multiplier rule, in
// single precision. A multiplier of 0 prints "\nERROR: invalid sample rate"
// through the conversion log and returns 0; a factor of 0 returns 0 quietly.
float seed_sample_rate(int16_t factor, int16_t multiplier);

// Returns the 2-bit code of data word index + 1 (index 0 to 14) from the
// frame's control word.
int steim1_code(uint32_t control_word, int index);

// Decodes the Steim-1 frames of the record (record_length bytes, 48 to
// SEED_RECORD_LENGTH) into samples (room for STEIM1_MAX_SAMPLES, owned by the
// caller). Only whole frames from the beginning-of-data offset to the end of
// the record are read. Returns the number of samples decoded: the header's
// count, or fewer when the frames hold fewer (with the partial-decompression
// warning); a header count above STEIM1_MAX_SAMPLES is clamped with a
// warning. Warnings go through the conversion log; -1 only for a null
// argument or a record length outside its range.
int16_t steim1_decode(const uint8_t *record, int record_length, int32_t *samples);
