// MORIVAN's record loop: reads the input 4096 bytes at a time, starts a new
// event file at every record with sequence number 1 and at every record that
// does not follow on in time or rate, checks that the sequence numbers follow
// in order, decodes each record and appends its samples.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "morivan.h"
#include "suds.h"
#include "time_format.h"

ConversionPaths conversion_paths;

namespace {

// The resolution of a record's start time (BTIME ticks).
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

// True when the record's samples go on where the open event's end: the same
// rate, and a start time within half a sample interval of the time the event
// file gives its next sample. Otherwise the WARNING says why, and the record
// must start an event of its own so that no sample is mistimed.
bool follows_on(const SeedFixedHeader &header, long records)
{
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
    double samples = static_cast<double>(event_file.sample_bytes / 4);
    EpochTime expected = suds_load_double(trace + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                         samples / static_cast<double>(rate);
    double gap = btime_to_epoch(header.start_time) - expected;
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

// Handles one record: event bookkeeping, decoding, appending, report.
bool convert_record(const uint8_t *record, RecordCounters *counters)
{
    SeedFixedHeader header = seed_read_header(record);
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

    int16_t count = steim1_decode(record, record_samples);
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
    FILE *input = fopen(conversion_paths.input, "rb");
    if (input == nullptr) {
        conversion_log_printf("\nERROR: unable to open file: %s\n", conversion_paths.input);
        free(record);
        return false;
    }
    conversion_log_printf("Input file:  %s\n", conversion_paths.input);
    conversion_log_printf("Output path: %s\n\n", conversion_paths.output);

    RecordCounters counters = {0, 0, 1};
    bool converted = true;
    for (;;) {
        size_t got = fread(record, 1, SEED_RECORD_LENGTH, input);
        if (got < SEED_RECORD_LENGTH) {
            if (ferror(input)) {
                conversion_log_printf("\nERROR: read error in: %s\n", conversion_paths.input);
                converted = false;
                break;
            }
            if (feof(input))
                break;  // a final partial record is not used
            conversion_log_printf("WARNING: incomplete record read: %s\n",
                                  conversion_paths.input);
        }
        ++counters.records;
        if (!convert_record(record, &counters)) {
            converted = false;
            break;
        }
    }
    free(record);
    fclose(input);
    // Also after a failure: the open event stays a complete SUDS file.
    return close_event_file(event_file.sample_bytes) && converted;
}
