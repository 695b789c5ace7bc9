// The DAT2 block of one trace: samples read from the data block, summed into
// the GSE2.0 checksum, second-differenced and CM6-coded into 80-character
// data lines; then the last line and the CHK2 line.
#include <cstdlib>

#include "cm6.h"
#include "console_printf.h"
#include "gorval.h"
#include "sample_format.h"
#include "textio.h"

namespace {

// Samples read from the data block at a time.
constexpr int32_t SAMPLES_PER_PIECE = 4096;

void report_write_error(void)
{
    printf("\nERROR: Write error to output file!\n");
}

// Writes the data line held in the coder, padded with blanks to 80
// characters, and empties it.
bool write_data_line(FILE *output)
{
    Dat2Coder *coder = &gorval.coder;
    while (coder->line_position < DAT2_LINE_LENGTH)
        gorval.line[coder->line_position++] = ' ';
    gorval.line[DAT2_LINE_LENGTH] = '\n';
    coder->line_position = 0;
    if (platform_write(output, gorval.line, DAT2_LINE_LENGTH + 1) != 0) {
        report_write_error();
        return false;
    }
    return true;
}

// Reads one stored sample at p as its signed value: 2-byte layouts less
// their zero offset ('u' unsigned first), 4-byte layouts unchanged.
int32_t sample_value(const uint8_t *p, char data_type)
{
    if (sample_format.bytes_per_sample != 2)
        return suds_load_int32(p);
    int32_t stored = data_type == SUDS_SAMPLE_OFFSET16 ? suds_load_uint16(p) : suds_load_int16(p);
    return stored - sample_format.zero_offset;
}

// Adds one sample to the checksum and its coded second difference to the
// data line, writing the line when it is full.
bool code_sample(FILE *output, int32_t value)
{
    Dat2Coder *coder = &gorval.coder;
    coder->checksum = gse_checksum_step(coder->checksum, value);
    int32_t difference = second_difference(value, coder->previous, coder->before_previous);
    coder->before_previous = coder->previous;
    coder->previous = value;

    char coded[CM6_MAX_CHARACTERS];
    int count = cm6_encode(difference, coded);
    for (int i = 0; i < count; i++) {
        gorval.line[coder->line_position++] = coded[i];
        if (coder->line_position == DAT2_LINE_LENGTH && !write_data_line(output))
            return false;
    }
    return true;
}

}  // namespace

bool write_dat2(FILE *output, int32_t samples, char data_type)
{
    if (platform_write(output, "DAT2\n", 5) != 0) {
        report_write_error();
        return false;
    }
    set_sample_format(data_type);
    int32_t sample_bytes = sample_format.bytes_per_sample;
    static uint8_t stored[SAMPLES_PER_PIECE * 4];
    for (int32_t done = 0; done < samples;) {
        int32_t piece = samples - done < SAMPLES_PER_PIECE ? samples - done : SAMPLES_PER_PIECE;
        if (!suds_read_data(gorval.input_fd, stored, piece * sample_bytes)) {
            console_printf("\n%s\n", suds_error_text());
            return false;
        }
        for (int32_t i = 0; i < piece; i++) {
            if (!code_sample(output, sample_value(stored + sample_bytes * i, data_type)))
                return false;
        }
        done += piece;
    }
    return true;
}

bool finish_dat2(FILE *output)
{
    // Also after a line that just filled: the block then ends in 80 blanks.
    if (!write_data_line(output))
        return false;
    int32_t checksum = gorval.coder.checksum;
    gorval.coder = Dat2Coder{};
    if (platform_printf(output, "CHK2 %11ld \n", labs(static_cast<long>(checksum))) != 0) {
        report_write_error();
        return false;
    }
    return true;
}
