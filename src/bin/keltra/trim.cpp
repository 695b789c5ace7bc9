// KELTRA's second pass: copies every input into the output, folds the
// corrections into each DescripTrace and cuts or pads its samples to the
// window; TimeCorrection structures are dropped, StationComp and Instrument
// get the letters 'u' and 's' changed to 'i' and 'q'.
#include <cstdio>

#include "keltra.h"

namespace {

// Offset of "data type" in an Instrument body.
constexpr int32_t INSTRUMENT_DATA_TYPE = 19;

// Data blocks move in pieces of this many bytes.
constexpr int32_t COPY_PIECE = 32767;

bool print_library_error(void)
{
    trim_error("%s\n", suds_error_text());
    return false;
}

// Copies nbytes from where input stands to output, piece by piece.
bool copy_data_block(int16_t input, int16_t output, int64_t nbytes)
{
    static uint8_t piece[COPY_PIECE];
    while (nbytes > 0) {
        int32_t size = nbytes < COPY_PIECE ? static_cast<int32_t>(nbytes) : COPY_PIECE;
        if (suds_read_data(input, piece, size) != 1 || suds_write_data(output, piece, size) != 1)
            return print_library_error();
        nbytes -= size;
    }
    return true;
}

// Writes the structure just read and its data block unchanged.
bool copy_structure(int16_t input, int16_t output, const SudsStructBuffer &buf)
{
    if (suds_write_struct(output, &buf) != 1)
        return print_library_error();
    return copy_data_block(input, output, buf.data_length);
}

// The letters the output no longer uses: offset 'u' becomes signed 'i', 's'
// becomes 'q'.
void change_sample_letter(uint8_t *letter)
{
    if (*letter == 'u')
        *letter = 'i';
    else if (*letter == 's')
        *letter = 'q';
}

// Trims the DescripTrace just read in buf to the window and copies it with
// its samples; a trace outside the window (warned of before) is left out.
// Afterwards the input stands after the trace's data block again.
bool trim_trace(int16_t input, int16_t output, SudsStructBuffer &buf, const char *path)
{
    const char *station = reinterpret_cast<const char *>(buf.body + SUDS_STATID_STATION);
    TraceTiming timing;
    if (!read_trimmable_timing(buf.body, path, &timing))
        return false;
    suds_store_double(buf.body + SUDS_DESCRIPTRACE_TIME_CORRECTION, 0.0);
    suds_store_float(buf.body + SUDS_DESCRIPTRACE_SAMPLE_RATE, timing.rate);
    suds_store_float(buf.body + SUDS_DESCRIPTRACE_RATE_CORRECTION, 0.0f);

    TracePlan plan;
    if (!plan_trace(timing, buf.data_length, &plan)) {
        trim_error("\n\nERROR: sample count does not fit, station %.5s, in: %s\n", station, path);
        return false;
    }
    if (!plan.in_window)
        return true;
    const int64_t size = timing.sample_size;
    int64_t samples = plan.kept / size + plan.tail + plan.lead;

    int32_t position = suds_struct_position(input);
    int32_t data_start = suds_tell(input);
    if (position < 0 || data_start < 0)
        return print_library_error();
    suds_store_double(buf.body + SUDS_DESCRIPTRACE_BEGIN_TIME, plan.first_time);
    suds_store_int32(buf.body + SUDS_DESCRIPTRACE_SAMPLES, static_cast<int32_t>(samples));
    buf.data_length = static_cast<int32_t>(samples * size);
    if (suds_write_struct(output, &buf) != 1)
        return print_library_error();
    if (!write_pad_samples(output, timing.sample_size, plan.lead))
        return false;
    if (suds_seek(input, data_start + static_cast<int32_t>(plan.cut)) != 1)
        return print_library_error();
    if (!copy_data_block(input, output, plan.kept))
        return false;
    if (!write_pad_samples(output, timing.sample_size, plan.tail))
        return false;
    if (suds_seek(input, position) != 1 || suds_read_struct(input, &buf) != 1)
        return print_library_error();
    return true;
}

// Copies one input into the output. Returns false after printing the error.
bool trim_one_input(int16_t input, int16_t output, const char *path)
{
    SudsStructBuffer buf;
    int16_t status;
    while ((status = suds_read_struct(input, &buf)) == 1) {
        bool copied = true;
        switch (buf.type) {
        case SudsType::TimeCorrection:
            break;
        case SudsType::StationComp:
            change_sample_letter(buf.body + SUDS_STATIONCOMP_DATA_TYPE);
            copied = copy_structure(input, output, buf);
            break;
        case SudsType::Instrument:
            change_sample_letter(buf.body + INSTRUMENT_DATA_TYPE);
            copied = copy_structure(input, output, buf);
            break;
        case SudsType::DescripTrace:
            copied = trim_trace(input, output, buf, path);
            break;
        default:
            copied = copy_structure(input, output, buf);
            break;
        }
        if (!copied)
            return false;
    }
    return status == -1 || print_library_error();
}

}  // namespace

bool write_pad_samples(int16_t output, int32_t sample_size, int64_t count)
{
    int32_t value = trim_settings.taper_seconds > 0.0f ? 0 : trim_settings.pad_value;
    uint8_t sample[4];
    if (sample_size == 2)
        suds_store_uint16(sample, static_cast<uint16_t>(value));
    else
        suds_store_int32(sample, value);
    for (int64_t i = 0; i < count; ++i) {
        if (suds_write_data(output, sample, sample_size) != 1)
            return print_library_error();
    }
    return true;
}

bool trim_inputs(void)
{
    const char *output_path = trim_output_path();
    int16_t output = suds_open(output_path, SUDS_MODE_CREATE);
    if (output == 0)
        return print_library_error();
    for (int32_t i = 0; i < trim_input_count(); ++i) {
        const char *path = trim_settings.file_names[i];
        printf("\rProcessing: %s", path);
        fflush(stdout);
        int16_t input = suds_open(path, SUDS_MODE_READ);
        if (input == 0) {
            print_library_error();
            suds_close(output);
            return false;
        }
        bool trimmed = trim_one_input(input, output, path);
        suds_close(input);
        if (!trimmed) {
            suds_close(output);
            return false;
        }
    }
    printf("\n\nOutput written to: %s", output_path);
    fflush(stdout);
    if (suds_close(output) != 1)
        return print_library_error();
    return true;
}
