// MORIVAN's record loop: reads the input record by record, starts a new event
// file at every record with sequence number 1 and at every record that does
// not go on the open event's channel, clock, rate and time, checks that the
// sequence numbers follow in order and that start times are real, decodes
// each record and appends its samples.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "morivan.h"
#include "suds.h"
#include "time_format.h"

ConversionPaths conversion_paths;

namespace {

// The unit of a record's start time (BTIME ticks) and time correction.
constexpr double SEED_TICK_SECONDS = 0.0001;

int32_t record_samples[STEIM1_MAX_SAMPLES];
uint8_t sample_bytes_le[STEIM1_MAX_SAMPLES * 4];

// Counters of one run, shown in the progress line and the messages.
struct RecordCounters {
    long records;
    long events;
    long expected_sequence;
};

void report_record(const SeedFixedHeader &header, long records)
{
    conversion_log_printf("\nRec: %ld, Seq: %.6s, Type: %c, Stn: %.5s, Loc: %.2s, Chn: %.3s\n",
                          records, header.sequence, header.quality, header.station,
                          header.location, header.channel);
    conversion_log_printf("   IST: %s, Nsamp: %u, Rate: %d,%d\n   Blks: %u, Cor: %ld, Offset: %u\n",
                          format_time(btime_to_epoch(header.start_time), 4),
                          header.sample_count, header.rate_factor, header.rate_multiplier,
                          header.blockettes_following, static_cast<long>(header.time_correction),
                          header.data_offset);
}

// Appends count decoded samples, little-endian, to the event's data block.
bool append_samples(int count)
{
    if (count > (INT32_MAX - event_file.sample_bytes) / 4) {
        conversion_log_printf("\nERROR: event too large for one SUDS file: %s\n",
                              event_file.path);
        return false;
    }
    for (int i = 0; i < count; ++i)
        suds_store_int32(sample_bytes_le + 4 * i, record_samples[i]);
    if (!suds_write_data(event_file.descriptor, sample_bytes_le, count * 4)) {
        conversion_log_printf("\n%s\n", suds_error_text());
        return false;
    }
    event_file.sample_bytes += count * 4;
    return true;
}

// Ends the open event and starts a new one at this record.
bool start_event(const SeedFixedHeader &header, RecordCounters *counters)
{
    if (!close_event_file(event_file.sample_bytes))
        return false;
    if (!open_event_file(header))
        return false;
    ++counters->events;
    return true;
}

// Writes the record's channel as network.station.location.channel, each
// part without its trailing blanks.
void format_channel(char *out, size_t size, const SeedFixedHeader &header)
{
    struct Part {
        const char *text;
        int length;
    };
    Part parts[] = {{header.network, sizeof header.network},
                    {header.station, sizeof header.station},
                    {header.location, sizeof header.location},
                    {header.channel, sizeof header.channel}};
    for (Part &part : parts)
        while (part.length > 0 && part.text[part.length - 1] == ' ')
            --part.length;
    snprintf(out, size, "%.*s.%.*s.%.*s.%.*s", parts[0].length, parts[0].text, parts[1].length,
             parts[1].text, parts[2].length, parts[2].text, parts[3].length, parts[3].text);
}

bool same_channel(const SeedFixedHeader &a, const SeedFixedHeader &b)
{
    return memcmp(a.network, b.network, sizeof a.network) == 0 &&
           memcmp(a.station, b.station, sizeof a.station) == 0 &&
           memcmp(a.location, b.location, sizeof a.location) == 0 &&
           memcmp(a.channel, b.channel, sizeof a.channel) == 0;
}

// True when the record's samples go on where the open event's end: the same
// channel, rate and time correction, and a start time within half a sample
// interval of the time the event file gives its next sample. Otherwise the
// WARNING says why, and the record must start an event of its own so that
// each file holds one channel and no sample is mistimed. A changed
// correction always starts a new event: the DescripTrace holds one
// correction for all its samples.
bool follows_on(const SeedFixedHeader &header, long records)
{
    const SeedFixedHeader &first = event_file.first_header;
    if (!same_channel(header, first)) {
        char channel[32];
        char event_channel[32];
        format_channel(channel, sizeof channel, header);
        format_channel(event_channel, sizeof event_channel, first);
        conversion_log_printf("\nWARNING: channel change on record: %ld, channel: %s, was: %s, new event\n",
                              records, channel, event_channel);
        return false;
    }
    const uint8_t *trace = event_file.descrip_trace.body;
    float event_rate = suds_load_float(trace + SUDS_DESCRIPTRACE_SAMPLE_RATE);
    // A multiplier of 0 is an invalid rate: the new event reports it.
    float rate = header.rate_multiplier == 0
                     ? 0.0f
                     : seed_sample_rate(header.rate_factor, header.rate_multiplier);
    if (rate != event_rate) {
        conversion_log_printf("\nWARNING: sample rate change on record: %ld, rate: %g, was: %g, new event\n",
                              records, static_cast<double>(rate),
                              static_cast<double>(event_rate));
        return false;
    }
    if (header.time_correction != first.time_correction) {
        conversion_log_printf("\nWARNING: time correction change on record: %ld, correction: %.4f s, was: %.4f s, new event\n",
                              records, header.time_correction * SEED_TICK_SECONDS,
                              first.time_correction * SEED_TICK_SECONDS);
        return false;
    }
    double samples = static_cast<double>(event_file.sample_bytes / 4);
    EpochTime expected = suds_load_double(trace + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                         samples / static_cast<double>(rate);
    double gap = seed_uncorrected_start(header) - expected;
    // Start times come in ticks of 0.0001 s: a tick is always within reach.
    double tolerance = 0.5 / static_cast<double>(rate);
    if (tolerance < SEED_TICK_SECONDS)
        tolerance = SEED_TICK_SECONDS;
    if (std::fabs(gap) > tolerance) {
        conversion_log_printf("\nWARNING: time gap on record: %ld, gap: %.4f s, new event\n",
                              records, gap);
        return false;
    }
    return true;
}

// Handles one record of record_length bytes: event bookkeeping, decoding,
// appending, report.
bool convert_record(const uint8_t *record, int record_length, RecordCounters *counters)
{
    SeedFixedHeader header = seed_read_header(record);
    const SeedBtime &start = header.start_time;
    if (!btime_is_valid(start)) {
        conversion_log_printf("\nERROR: impossible start time on record: %ld, year: %u, day: %u, time: %02u:%02u:%02u.%04u\n",
                              counters->records, start.year, start.day_of_year, start.hour,
                              start.minute, start.second, start.ticks);
        return false;
    }
    long sequence = seed_sequence_number(header);
    if (sequence == 1) {
        if (!start_event(header, counters))
            return false;
    } else if (sequence != counters->expected_sequence) {
        conversion_log_printf("\nERROR: bad sequence number on record: %ld, expected: %d, actual: %d\n",
                              counters->records, static_cast<int>(counters->expected_sequence),
                              static_cast<int>(sequence));
        return false;
    } else if (!follows_on(header, counters->records)) {
        if (!start_event(header, counters))
            return false;
    }
    counters->expected_sequence = sequence + 1;

    printf("\rProcessing: %ld records, %ld events", counters->records, counters->events);
    fflush(stdout);

    int16_t count = steim1_decode(record, record_length, record_samples);
    if (count < 0 || !append_samples(count))
        return false;
    report_record(header, counters->records);
    return true;
}

}  // namespace

bool convert_records(void)
{
    uint8_t *record = static_cast<uint8_t *>(malloc(SEED_RECORD_LENGTH));
    if (record == nullptr) {
        conversion_log_printf("\nERROR: unable to allocate memory: %d\n", SEED_RECORD_LENGTH);
        return false;
    }
    FILE *file = fopen(conversion_paths.input, "rb");
    if (file == nullptr) {
        conversion_log_printf("\nERROR: unable to open file: %s\n", conversion_paths.input);
        free(record);
        return false;
    }
    conversion_log_printf("Input file:  %s\n", conversion_paths.input);
    conversion_log_printf("Output path: %s\n\n", conversion_paths.output);

    RecordInput input = {file, record, 0, 0};
    RecordCounters counters = {0, 0, 1};
    bool converted = true;
    for (;;) {
        RecordRead read = read_next_record(&input, counters.records + 1);
        if (read != RecordRead::Record) {
            converted = read == RecordRead::End;
            break;
        }
        ++counters.records;
        if (!convert_record(record, input.record_length, &counters)) {
            converted = false;
            break;
        }
    }
    free(record);
    fclose(file);
    // Also after a failure: the open event stays a complete SUDS file.
    return close_event_file(event_file.sample_bytes) && converted;
}
