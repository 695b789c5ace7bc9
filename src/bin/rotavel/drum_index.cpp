// The index of the station's traces: one record per DescripTrace that the
// station text names, found in one pass over the file and sorted by start
// time. Traces that cannot be drawn are left out with a warning.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "console_printf.h"
#include "rotavel.h"

namespace {

// Letters of the sample formats the drum draws.
constexpr char DRAWABLE_LETTERS[] = "2ilqsu";

// The three parts of a LongStationIdentifier: offset and field width.
struct LongIdPart {
    // Byte offset of the part within a LongStationIdentifier, and the most bytes its text may
    // fill.
    int32_t offset;
    int32_t width;
};
// drum_index_match always compares the component part, but compares the station and network parts
// only when the wanted station part is not empty.
constexpr LongIdPart COMPONENT_PART = {SUDS_LONGSTATID_COMPONENT, SUDS_LONGSTATID_COMPONENT_LENGTH};
constexpr LongIdPart STATION_PART = {SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH};
constexpr LongIdPart NETWORK_PART = {SUDS_LONGSTATID_NETWORK, SUDS_LONGSTATID_NETWORK_LENGTH};

// Length of the text of a fixed-width field: up to its NUL or its width.
size_t field_length(const uint8_t *field, int32_t width)
{
    // Stops at the width, so a field filled to its width with no NUL measures as the width: width
    // 5 holding "ABCDE" gives 5.
    size_t length = 0;
    while (length < static_cast<size_t>(width) && field[length] != '\0')
        length++;
    return length;
}

// True when the wanted part (within its field) begins the trace's part
// (within its field), without regard to case. An empty wanted part matches.
bool part_begins(const uint8_t *wanted, const uint8_t *trace, LongIdPart part)
{
    size_t wanted_length = field_length(wanted + part.offset, part.width);
    size_t trace_length = field_length(trace + part.offset, part.width);
    // A wanted part longer than the trace's cannot begin it, so "BHZ" against "BH" fails. This
    // test also keeps the loop within the trace's text.
    if (wanted_length > trace_length)
        return false;
    for (size_t i = 0; i < wanted_length; i++) {
        if (tolower(wanted[part.offset + i]) != tolower(trace[part.offset + i]))
            return false;
    }
    return true;
}

// True when the five-character station name of a StationIdentifier begins
// with the whole station text, without regard to case.
bool short_name_begins(const uint8_t *station_id, const char *text)
{
    // One byte longer than the field, so the copy can always be NUL-terminated even when the field
    // has no NUL.
    char name[SUDS_STATID_STATION_LENGTH + 1];
    size_t length = field_length(station_id + SUDS_STATID_STATION, SUDS_STATID_STATION_LENGTH);
    memcpy(name, station_id + SUDS_STATID_STATION, length);
    name[length] = '\0';
    size_t text_length = strlen(text);
    // Text longer than the name fails. An empty text matches every name, since a zero-length
    // strncasecmp returns 0.
    return text_length <= length && strncasecmp(name, text, text_length) == 0;
}

// Whole seconds of a finite time, held within 32 bits.
int32_t whole_seconds(EpochTime t)
{
    // Clamped before the cast, because converting a double outside the int32_t range is undefined.
    if (t <= INT32_MIN)
        return INT32_MIN;
    if (t >= INT32_MAX)
        return INT32_MAX;
    return static_cast<int32_t>(t);
}

// Takes one DescripTrace of the station into the index. Returns 1, or 0
// after a printed failure to grow it.
int16_t take_trace(DrumChannelRecord **records, int16_t *count, const SudsStructBuffer &image,
                   int32_t position)
{
    const uint8_t *body = image.body;
    // The key second comes from the uncorrected begin time, while start_time adds the correction.
    // A second DescripTrace with the same StationIdentifier and the same whole begin second reuses
    // the record and overwrites its fields.
    double begin = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME);
    DrumChannelRecord *record =
        drum_index_find_or_add(records, count, body + SUDS_DESCRIPTRACE_STATION_ID,
                               whole_seconds(begin), body + SUDS_DESCRIPTRACE_LONG_STATION_ID);
    if (record == nullptr)
        return 0;
    record->descrip_position = position;
    record->start_time = begin + suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
    record->samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    record->rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                   suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
    record->data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    // find_or_add has already stored the key second, so this changes it only when that second
    // equals SUDS_UNSET_TIME.
    if (record->start_second == SUDS_UNSET_TIME)
        record->start_second = whole_seconds(record->start_time);
    return 1;
}

}  // namespace

const char *drum_trace_fault(const uint8_t *body)
{
    // The checks run in order, and the first that fails gives the text. Rate and start are summed
    // as take_trace stores them, so these tests cover the stored values.
    if (suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES) < 0)
        return "negative number of samples";
    float rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                 suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
    // Written in negated form so that a NaN rate fails as well.
    if (!(std::isfinite(rate) && rate > 0.0f))
        return "sample rate is not a positive number";
    double start = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                   suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
    if (!std::isfinite(start))
        return "start time is not a number";
    char letter = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    // '\0' is refused first, because strchr would otherwise find the terminator of
    // DRAWABLE_LETTERS.
    if (letter == '\0' || strchr(DRAWABLE_LETTERS, letter) == nullptr)
        return "data type cannot be plotted";
    return nullptr;
}

int16_t drum_index_match(uint8_t *wanted, const uint8_t *trace)
{
    if (!part_begins(wanted, trace, COMPONENT_PART))
        return 0;
    if (field_length(wanted + SUDS_LONGSTATID_STATION, SUDS_LONGSTATID_STATION_LENGTH) > 0) {
        if (!part_begins(wanted, trace, STATION_PART))
            return 0;
        if (!part_begins(wanted, trace, NETWORK_PART))
            return 0;
    }
    // On a match, wanted becomes the trace's whole identifier. Later traces must then begin with
    // this trace's full parts, so the first long-ID match narrows all further long-ID matches.
    memcpy(wanted, trace, SUDS_LONGSTATID_SIZE);
    return 1;
}

int drum_index_compare_start(const void *a, const void *b)
{
    const DrumChannelRecord *first = static_cast<const DrumChannelRecord *>(a);
    const DrumChannelRecord *second = static_cast<const DrumChannelRecord *>(b);
    // Equal start times compare as 0. qsort is not stable, so such records may end in any order.
    if (first->start_time < second->start_time)
        return -1;
    if (first->start_time > second->start_time)
        return 1;
    return 0;
}

int16_t drum_index_grow(DrumChannelRecord **records, int16_t *count)
{
    // count is int16_t, so growth stops at INT16_MAX before the increment could overflow.
    if (*count >= INT16_MAX) {
        console_printf("\nERROR: too many traces for one station!\n");
        return 0;
    }
    // Grows by exactly one record per call. On failure *records is left as it was and stays owned
    // by the caller.
    size_t bytes = (static_cast<size_t>(*count) + 1) * sizeof(DrumChannelRecord);
    DrumChannelRecord *grown = static_cast<DrumChannelRecord *>(realloc(*records, bytes));
    if (grown == nullptr) {
        console_printf("\nERROR: out of memory!\n");
        return 0;
    }
    DrumChannelRecord &fresh = grown[*count];
    // Zeroed first, and only descrip_position and start_time get other values, so unset fields of
    // a new record are zero.
    memset(&fresh, 0, sizeof fresh);
    fresh.descrip_position = -1;
    fresh.start_time = SUDS_UNSET_TIME;
    *records = grown;
    (*count)++;
    return 1;
}

DrumChannelRecord *drum_index_find_or_add(DrumChannelRecord **records, int16_t *count,
                                          const uint8_t *key, int32_t start_second,
                                          const uint8_t *long_id)
{
    // A linear search keyed on the StationIdentifier bytes and the start second. The long ID is
    // not part of the key and is stored only for a new record.
    for (int16_t i = 0; i < *count; i++) {
        DrumChannelRecord &record = (*records)[i];
        if (record.start_second == start_second && memcmp(record.key, key, SUDS_STATID_SIZE) == 0)
            return &record;
    }
    if (!drum_index_grow(records, count))
        return nullptr;
    DrumChannelRecord &record = (*records)[*count - 1];
    memcpy(record.key, key, SUDS_STATID_SIZE);
    record.start_second = start_second;
    memcpy(record.long_id, long_id, SUDS_LONGSTATID_SIZE);
    return &record;
}

int16_t drum_index_build(DrumChannelRecord **records)
{
    console_printf("Indexing input file...\n");
    uint8_t wanted[SUDS_LONGSTATID_SIZE];
    // Built once from the station text; drum_index_match may overwrite it on each match.
    parse_long_station_id(wanted, drum_settings.station_text);

    int16_t count = 0;
    SudsStructBuffer image;
    for (;;) {
        int16_t status = suds_read_struct(drum_input_fd, &image);
        // -1 ends the pass. 0 returns a count of 0, which the caller treats like no trace found
        // and frees *records.
        if (status == -1)
            break;
        if (status == 0) {
            console_printf("\n%s\n", suds_error_text());
            return 0;
        }
        if (image.type != SudsType::DescripTrace)
            continue;
        const uint8_t *body = image.body;
        // The long-ID prefix match is tried first, and the five-character short name is the
        // fallback.
        if (!drum_index_match(wanted, body + SUDS_DESCRIPTRACE_LONG_STATION_ID) &&
            !short_name_begins(body + SUDS_DESCRIPTRACE_STATION_ID, drum_settings.station_text))
            continue;
        // Taken after the read; it is the byte shown in the warning and the value stored as
        // descrip_position.
        int32_t position = suds_struct_position(drum_input_fd);
        const char *fault = drum_trace_fault(body);
        if (fault != nullptr) {
            console_printf("\nWARNING: Trace at byte %ld skipped: %s\n", static_cast<long>(position),
                           fault);
            continue;
        }
        if (!take_trace(records, &count, image, position))
            return 0;
    }
    // Sorted by corrected start time, so records[0] is the earliest trace, whose start and rate
    // run_drum_plot uses.
    if (count > 0)
        qsort(*records, static_cast<size_t>(count), sizeof(DrumChannelRecord),
              drum_index_compare_start);
    return count;
}
