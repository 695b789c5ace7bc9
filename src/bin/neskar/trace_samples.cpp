// Reading one trace's samples: seek to its DescripTrace and convert its data
// block to float32, in pieces, by the layout of its data type letter.
#include <cstring>

#include "console_printf.h"
#include "neskar.h"
#include "sample_format.h"

namespace {

// Samples converted per read from the file.
constexpr int32_t SAMPLES_PER_PIECE = 4096;

// Converts count samples at raw, laid out as sample_format says, into
// samples; unsigned_words reads 16-bit words as unsigned.
void convert_piece(const uint8_t *raw, int32_t count, bool unsigned_words, float *samples)
{
    if (sample_format.bytes_per_sample == 2) {
        for (int32_t i = 0; i < count; ++i) {
            int32_t word = unsigned_words ? suds_load_uint16(raw + 2 * i)
                                          : suds_load_int16(raw + 2 * i);
            samples[i] = static_cast<float>(word - sample_format.zero_offset);
        }
    } else {
        for (int32_t i = 0; i < count; ++i)
            samples[i] = static_cast<float>(suds_load_int32(raw + 4 * i));
    }
}

}  // namespace

int16_t read_trace_samples(PickTrace *trace, float *samples)
{
    if (suds_seek(input_fd, trace->descrip_trace_position) != 1 ||
        suds_read_struct(input_fd, &struct_buffer) != 1) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    char data_type = static_cast<char>(struct_buffer.body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    set_sample_format(data_type);
    // 'u' words are unsigned before the offset is taken (65535 is +32768).
    bool unsigned_words = data_type == SUDS_SAMPLE_OFFSET16;
    int32_t width = sample_format.bytes_per_sample;
    static uint8_t raw[SAMPLES_PER_PIECE * 4];
    for (int32_t done = 0; done < trace->samples;) {
        int32_t piece = trace->samples - done;
        if (piece > SAMPLES_PER_PIECE)
            piece = SAMPLES_PER_PIECE;
        if (!suds_read_data(input_fd, raw, piece * width)) {
            console_printf("\n%s\n", suds_error_text());
            return 0;
        }
        convert_piece(raw, piece, unsigned_words, samples + done);
        done += piece;
    }
    return 1;
}
