// Mini-SEED fixed data header, BTIME, sample rate, Blockette 1000 and Steim-1
// decoding. Every read lies inside the record: blockettes and frames are
// taken only when they end within it, and samples are written only up to the
// buffer's size.
#include "seed_record.h"

#include <cstdlib>
#include <cstring>

#include "morivan.h"
#include "suds_bytes.h"

uint16_t from_be16(const uint8_t *p)
{
    // The first byte is the high byte; for example, 0x01 0x02 gives 0x0102 = 258.
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

uint32_t from_be32(const uint8_t *p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// Reads fixed offsets without checking a length, so record must hold the whole fixed header. The
// text fields are copied without a terminating NUL.
SeedFixedHeader seed_read_header(const uint8_t *record)
{
    SeedFixedHeader header;
    memcpy(header.sequence, record + SEED_SEQUENCE, sizeof header.sequence);
    header.quality = static_cast<char>(record[SEED_QUALITY]);
    memcpy(header.station, record + SEED_STATION, sizeof header.station);
    memcpy(header.location, record + SEED_LOCATION, sizeof header.location);
    memcpy(header.channel, record + SEED_CHANNEL, sizeof header.channel);
    memcpy(header.network, record + SEED_NETWORK, sizeof header.network);
    const uint8_t *btime = record + SEED_START_TIME;
    header.start_time.year = from_be16(btime);
    header.start_time.day_of_year = from_be16(btime + 2);
    header.start_time.hour = btime[4];
    header.start_time.minute = btime[5];
    header.start_time.second = btime[6];
    // BTIME's byte 7 is skipped; the ticks are the two bytes after it.
    header.start_time.ticks = from_be16(btime + 8);
    header.sample_count = from_be16(record + SEED_SAMPLE_COUNT);
    header.rate_factor = static_cast<int16_t>(from_be16(record + SEED_RATE_FACTOR));
    header.rate_multiplier = static_cast<int16_t>(from_be16(record + SEED_RATE_MULTIPLIER));
    header.activity_flags = record[SEED_ACTIVITY_FLAGS];
    header.blockettes_following = record[SEED_BLOCKETTES];
    // The correction is reinterpreted as signed, so it can move the time either way.
    header.time_correction = static_cast<int32_t>(from_be32(record + SEED_TIME_CORRECTION));
    header.data_offset = from_be16(record + SEED_DATA_OFFSET);
    return header;
}

namespace {

// Follows the blockette chain from the header's first-blockette offset, the
// 16-bit numbers read in the given byte order. Returns the offset of
// Blockette 1000, or -1. Offsets must rise, so the walk always ends.
int find_blockette_1000(const uint8_t *record, int available, bool little_endian)
{
    // The same walk serves both byte orders; only the 16-bit loader changes.
    uint16_t (*load16)(const uint8_t *) = little_endian ? suds_load_uint16 : from_be16;
    int offset = load16(record + SEED_FIRST_BLOCKETTE);
    // An offset inside the fixed header, such as the 0 that ends a chain, stops the walk. So does
    // a blockette head that would reach past the available bytes.
    while (offset >= SEED_FIXED_HEADER_LENGTH &&
           offset + SEED_BLOCKETTE_HEAD_LENGTH <= available) {
        if (load16(record + offset + SEED_BLOCKETTE_TYPE) == SEED_B1000_TYPE)
            return offset + SEED_B1000_LENGTH <= available ? offset : -1;
        int next = load16(record + offset + SEED_BLOCKETTE_NEXT);
        if (next <= offset)
            return -1;
        offset = next;
    }
    return -1;
}

}  // namespace

SeedDataFormat seed_find_data_format(const uint8_t *record, int available)
{
    SeedDataFormat format = {};
    // Without a whole fixed header, found stays false and the caller assumes the default record
    // length.
    if (record == nullptr || available < SEED_FIXED_HEADER_LENGTH)
        return format;
    // Big-endian is tried first. little_endian_header is set only when just the little-endian walk
    // reaches Blockette 1000. The fields read below are single bytes, so they need no byte order.
    int offset = find_blockette_1000(record, available, false);
    if (offset < 0) {
        offset = find_blockette_1000(record, available, true);
        format.little_endian_header = offset >= 0;
    }
    if (offset < 0)
        return format;
    format.found = true;
    format.encoding = record[offset + SEED_B1000_ENCODING];
    format.word_order = record[offset + SEED_B1000_WORD_ORDER];
    format.record_length_exponent = record[offset + SEED_B1000_RECORD_LENGTH];
    return format;
}

bool btime_is_valid(SeedBtime time)
{
    // The year must fit int16 for is_leap_year. A second of 60 admits a leap second, and ticks are
    // 0.0001-second units, so 0 to 9999.
    if (time.year < 1 || time.year > INT16_MAX)
        return false;
    int days_in_year = is_leap_year(static_cast<int16_t>(time.year), CALENDAR_GREGORIAN) ? 366 : 365;
    return time.day_of_year >= 1 && time.day_of_year <= days_in_year && time.hour < 24 &&
           time.minute < 60 && time.second <= 60 && time.ticks < 10000;
}

long seed_sequence_number(const SeedFixedHeader &header)
{
    // The header's sequence digits carry no terminator. The zeroed extra byte lets strtol stop;
    // text with no leading digits gives 0.
    char digits[SEED_SEQUENCE_LENGTH + 1] = {};
    memcpy(digits, header.sequence, SEED_SEQUENCE_LENGTH);
    return strtol(digits, nullptr, 10);
}

EpochTime btime_to_epoch(SeedBtime time)
{
    int16_t year = static_cast<int16_t>(time.year);
    int16_t month;
    int16_t day;
    doy_to_month_day(static_cast<int16_t>(time.day_of_year),
                     is_leap_year(year, CALENDAR_GREGORIAN), &month, &day);
    // The ticks add tenths of milliseconds; for example, second 12 with ticks 2500 gives 12.25
    // seconds.
    double seconds = time.second + time.ticks * 0.0001;
    return date_to_epoch(year, month, day, time.hour, time.minute, seconds);
}

EpochTime seed_uncorrected_start(const SeedFixedHeader &header)
{
    EpochTime start = btime_to_epoch(header.start_time);
    // When the activity flag says the correction was already applied, it is subtracted again. For
    // example, a correction of 5000 moves the start back 0.5 seconds.
    if (header.activity_flags & SEED_TIME_CORRECTION_APPLIED)
        start -= header.time_correction * 0.0001;
    return start;
}

float seed_sample_rate(int16_t factor, int16_t multiplier)
{
    if (multiplier == 0) {
        conversion_log_printf("\nERROR: invalid sample rate");
        return 0.0f;
    }
    float f = factor;
    float m = multiplier;
    float rate;
    // A positive factor is samples per second and a negative one is seconds per sample; the
    // multiplier works the same way. Examples: 20 and 1 give 20; 1 and -10 give 0.1; -10 and 1
    // give 0.1; -10 and -2 give 1 / 20 = 0.05.
    if (factor >= 0)
        rate = multiplier > 0 ? f * m : -f / m;
    else
        rate = multiplier > 0 ? -m / f : 1.0f / (f * m);
    // -0 compares equal to 0, so a factor of 0 with a negative multiplier returns +0.
    return rate == 0.0f ? 0.0f : rate;  // no -0 from a factor of 0
}

int steim1_code(uint32_t control_word, int index)
{
    // Code index belongs to data word index + 1, so index 0 reads bits 29-28. The control word's
    // own code in bits 31-30 is never read.
    return static_cast<int>((control_word >> (28 - 2 * index)) & 3u);
}

namespace {

// Splits one data word into its differences by its code; returns how many.
int steim1_differences(uint32_t word, int code, int32_t differences[4])
{
    // Code 1 packs four 8-bit differences, code 2 two 16-bit ones and code 3 one 32-bit one. Code
    // 0 yields none.
    switch (code) {
    case 1:
        for (int i = 0; i < 4; ++i)
            differences[i] = static_cast<int8_t>(word >> (24 - 8 * i));
        return 4;
    case 2:
        differences[0] = static_cast<int16_t>(word >> 16);
        differences[1] = static_cast<int16_t>(word);
        return 2;
    case 3:
        differences[0] = static_cast<int32_t>(word);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

int16_t steim1_decode(const uint8_t *record, int record_length, int32_t *samples)
{
    if (record == nullptr || samples == nullptr || record_length < SEED_FIXED_HEADER_LENGTH ||
        record_length > SEED_RECORD_LENGTH)
        return -1;
    int wanted = from_be16(record + SEED_SAMPLE_COUNT);
    // samples must hold STEIM1_MAX_SAMPLES values, so a larger count in the header is clamped to
    // that.
    if (wanted > STEIM1_MAX_SAMPLES) {
        conversion_log_printf("WARNING: number of samples %d exceeds %d, clamped\n", wanted,
                              STEIM1_MAX_SAMPLES);
        wanted = STEIM1_MAX_SAMPLES;
    }
    if (wanted == 0)
        return 0;

    int data_offset = from_be16(record + SEED_DATA_OFFSET);
    // Only whole frames between the data offset and the record's end are decoded. A partial frame
    // at the end is dropped, and an offset at or past the end gives no frames.
    int frames = data_offset < record_length
                     ? (record_length - data_offset) / STEIM1_FRAME_LENGTH
                     : 0;
    if (frames == 0) {
        conversion_log_printf("WARNING: partial decompression of sample data, n_samp = %d\n",
                              wanted);
        return 0;
    }

    const uint8_t *first_frame = record + data_offset;
    // In the first frame, words 1 and 2 are the forward and reverse integration constants. The
    // forward constant is the first sample.
    int32_t first_value = static_cast<int32_t>(from_be32(first_frame + 4));
    int32_t last_value = static_cast<int32_t>(from_be32(first_frame + 8));
    int32_t value = first_value;
    samples[0] = value;
    int produced = 1;
    // The first difference leads from the previous record's last sample to this record's first
    // sample, which the forward constant already gives. It is therefore skipped.
    bool first_difference = true;  // belongs to the step from the previous record

    for (int frame = 0; frame < frames && produced < wanted; ++frame) {
        const uint8_t *words = first_frame + frame * STEIM1_FRAME_LENGTH;
        uint32_t control = from_be32(words);
        for (int index = 0; index < STEIM1_WORDS_PER_FRAME - 1 && produced < wanted; ++index) {
            int32_t differences[4];
            int count = steim1_differences(from_be32(words + 4 * (index + 1)),
                                           steim1_code(control, index), differences);
            for (int i = 0; i < count && produced < wanted; ++i) {
                if (first_difference) {
                    first_difference = false;
                    continue;
                }
                // Wrapping sum: hostile differences must not overflow.
                value = static_cast<int32_t>(static_cast<uint32_t>(value) +
                                             static_cast<uint32_t>(differences[i]));
                samples[produced++] = value;
            }
        }
    }

    if (produced < wanted)
        conversion_log_printf("WARNING: partial decompression of sample data, n_samp = %d\n",
                              wanted - produced);
    // After the last decoded sample, the running value should equal the reverse constant. A
    // mismatch is only warned about, and the samples are still returned.
    if (value != last_value)
        conversion_log_printf("WARNING: unreconciled reverse integrating constant: %ld, sum: %ld\n",
                              static_cast<long>(last_value), static_cast<long>(value));
    return static_cast<int16_t>(produced);
}
