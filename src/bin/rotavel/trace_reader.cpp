// The piece reader: walks the sorted index and delivers each trace's data
// block in pieces of at most 32768 bytes through one reused buffer, so a
// trace of any length is drawn in constant memory. Also the sample format of
// a piece (from the shared table) and its baseline.
#include <cstring>

#include "console_printf.h"
#include "rotavel.h"
#include "sample_format.h"

TraceChunk drum_chunk;
uint8_t *drum_sample_buffer;
DrumSampleFormat drum_sample_format;

namespace {

enum ReaderAction { READER_START, READER_CONTINUE, READER_NEXT };

// What the reader keeps between calls: the record it is in and how far.
struct ReaderState {
    ReaderAction action;
    int32_t current;          // index of the record being delivered
    int64_t trace_bytes;      // bytes of the record's data block to deliver
    int64_t delivered;        // bytes delivered so far
    EpochTime trace_start;    // the record's corrected start time
};

ReaderState reader = {READER_START, -1, 0, 0, 0.0};

// Reads the DescripTrace of the record and fills the piece's trace fields.
// Returns 1, 0 after a SUDS failure, 2 when the trace is to be passed over.
int16_t open_trace(const DrumChannelRecord &record)
{
    SudsStructBuffer image;
    if (suds_seek(drum_input_fd, record.descrip_position) != 1 ||
        suds_read_struct(drum_input_fd, &image) != 1)
        return 0;
    const uint8_t *body = image.body;
    if (image.type != SudsType::DescripTrace || drum_trace_fault(body) != nullptr)
        return 2;

    TraceChunk &chunk = drum_chunk;
    chunk.data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    set_drum_sample_format(chunk.data_type);
    chunk.bytes_per_sample = drum_sample_format.bytes_per_sample;
    chunk.zero_offset = drum_sample_format.zero_offset;
    chunk.full_scale = drum_sample_format.full_scale;
    chunk.rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                 suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
    chunk.calibration_1 = 0.0f;
    chunk.calibration_2 = 0.0f;
    reader.trace_start = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                         suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);

    // The samples may claim more than the data block holds: only what is
    // there is read, so the reader never runs into the next structure.
    int32_t samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    int64_t claimed = static_cast<int64_t>(samples) * chunk.bytes_per_sample;
    int64_t held = image.data_length > 0 ? image.data_length : 0;
    reader.trace_bytes = claimed;
    if (claimed > held) {
        reader.trace_bytes = held - held % chunk.bytes_per_sample;
        console_printf("\nWARNING: Trace at byte %ld: %ld samples do not fit its %ld bytes of "
                       "data, %ld plotted\n",
                       static_cast<long>(record.descrip_position), static_cast<long>(samples),
                       static_cast<long>(held),
                       static_cast<long>(reader.trace_bytes / chunk.bytes_per_sample));
    }
    reader.delivered = 0;
    return 1;
}

// Takes the next record with a DescripTrace. Returns 1, 0 after a SUDS
// failure, 3 when none is left.
int16_t take_next_record(const DrumChannelRecord *records, int16_t count)
{
    for (;;) {
        reader.current++;
        if (reader.current >= count)
            return 3;
        const DrumChannelRecord &record = records[reader.current];
        if (record.descrip_position < 0)
            continue;
        int16_t status = open_trace(record);
        if (status != 2)
            return status;
    }
}

}  // namespace

void set_drum_sample_format(char data_type)
{
    // The shared table leaves its record as it was for any other letter.
    set_sample_format(data_type);
    drum_sample_format.bytes_per_sample = sample_format.bytes_per_sample;
    drum_sample_format.zero_offset = static_cast<float>(sample_format.zero_offset);
    drum_sample_format.full_scale = static_cast<float>(sample_format.full_scale);
}

int16_t read_next_chunk(const DrumChannelRecord *records, int16_t count)
{
    TraceChunk &chunk = drum_chunk;
    if (reader.action != READER_CONTINUE) {
        int16_t status = take_next_record(records, count);
        if (status != 1)
            return status;
    }
    int64_t remaining = reader.trace_bytes - reader.delivered;
    int64_t piece_bytes = remaining < DRUM_PIECE_BYTES ? remaining : DRUM_PIECE_BYTES;
    // A block of exactly 32768 bytes is followed by an empty piece.
    reader.action = remaining < DRUM_PIECE_BYTES ? READER_NEXT : READER_CONTINUE;
    chunk.start_time = reader.trace_start +
                       static_cast<double>(reader.delivered / chunk.bytes_per_sample) / chunk.rate;
    if (chunk.start_time > drum_plot_end_time)
        return 3;

    if (piece_bytes > 0 &&
        suds_read_data(drum_input_fd, drum_sample_buffer, static_cast<int32_t>(piece_bytes)) != 1)
        return 0;
    reader.delivered += piece_bytes;
    chunk.samples = static_cast<int32_t>(piece_bytes / chunk.bytes_per_sample);
    chunk.sample_data = drum_sample_buffer;
    return 1;
}

double chunk_sample(const TraceChunk &chunk, int32_t i)
{
    const uint8_t *p = chunk.sample_data + static_cast<size_t>(i) * chunk.bytes_per_sample;
    double value;
    if (chunk.bytes_per_sample == 4)
        value = suds_load_int32(p);
    else if (chunk.data_type == SUDS_SAMPLE_OFFSET16)
        value = suds_load_uint16(p);  // stored 65535 stands for +32768, not -32768
    else
        value = suds_load_int16(p);
    return value - chunk.zero_offset;
}

float baseline_mean(const TraceChunk &chunk)
{
    if (!drum_settings.baseline_flag || chunk.samples <= 0)
        return 0.0f;
    if (chunk.bytes_per_sample != 2 && chunk.bytes_per_sample != 4)
        return 0.0f;
    double sum = 0.0;
    for (int32_t i = 0; i < chunk.samples; i++)
        sum += chunk_sample(chunk, i);
    return static_cast<float>(sum / chunk.samples);
}
