// PELARO's sample writer: the trace's data block read in pieces and each
// sample written as a little-endian IEEE double, counts less the zero offset,
// no scaling. 'u' samples are unsigned before the offset is taken.
#include <cstring>

#include "console_printf.h"
#include "pelaro.h"
#include "sample_format.h"
#include "textio.h"

namespace {

// Samples read from the data block at a time.
constexpr int32_t SAMPLES_PER_PIECE = 4096;

// Largest sample: an IEEE double.
constexpr int32_t MAX_SAMPLE_BYTES = 8;

// Converts one stored sample at p to its double value.
double sample_value(const uint8_t *p, char data_type)
{
    switch (data_type) {
    case SUDS_SAMPLE_FLOAT:
        return suds_load_float(p);
    case SUDS_SAMPLE_DOUBLE:
        return suds_load_double(p);
    case SUDS_SAMPLE_OFFSET16:
        return static_cast<int32_t>(suds_load_uint16(p)) - sample_format.zero_offset;
    default:
        break;
    }
    if (sample_format.bytes_per_sample == 2)
        return static_cast<int32_t>(suds_load_int16(p)) - sample_format.zero_offset;
    return suds_load_int32(p);
}

}  // namespace

int32_t mat_sample_bytes(char data_type)
{
    if (data_type == SUDS_SAMPLE_FLOAT)
        return 4;
    if (data_type == SUDS_SAMPLE_DOUBLE)
        return 8;
    if (data_type == '\0' || strchr("2ilqsu", data_type) == nullptr)
        return 0;
    set_sample_format(data_type);
    return sample_format.bytes_per_sample;
}

bool write_mat_samples(int32_t samples, char data_type)
{
    int32_t sample_bytes = mat_sample_bytes(data_type);
    static uint8_t stored[SAMPLES_PER_PIECE * MAX_SAMPLE_BYTES];
    static uint8_t doubles[SAMPLES_PER_PIECE * 8];
    for (int32_t done = 0; done < samples;) {
        int32_t piece = samples - done < SAMPLES_PER_PIECE ? samples - done : SAMPLES_PER_PIECE;
        if (!suds_read_data(pelaro.input_fd, stored, piece * sample_bytes)) {
            console_printf("\n%s\n", suds_error_text());
            return false;
        }
        for (int32_t i = 0; i < piece; i++)
            suds_store_double(doubles + 8 * i, sample_value(stored + sample_bytes * i, data_type));
        if (platform_write(pelaro.output, doubles, static_cast<size_t>(piece) * 8) != 0) {
            console_printf("ERROR: write error to: %s\n", pelaro.output_path);
            return false;
        }
        done += piece;
    }
    return true;
}
