// PELARO's conversion: index the input's channels, then per channel read its
// DescripTrace again and write a MATLAB version 4 MAT file holding one column
// of doubles. Traces without a conversion and channels without a trace are
// skipped with a warning; a run that converts no trace at all fails.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "pelaro.h"
#include "textio.h"

PelaroState pelaro;

namespace {

// MATLAB version 4 matrix header: five little-endian int32 values.
enum : int32_t {
    MAT_HEADER_SIZE = 20,
    MAT_HEADER_TYPE = 0,       // 0: little-endian, double, full numeric
    MAT_HEADER_ROWS = 4,
    MAT_HEADER_COLUMNS = 8,
    MAT_HEADER_IMAGINARY = 12,
    MAT_HEADER_NAME_LENGTH = 16, // name length with its NUL
};

// Writes the header and the variable name of a matrix of rows x 1 doubles.
bool write_mat_header(int32_t rows)
{
    int32_t name_length = static_cast<int32_t>(strlen(pelaro.variable_name)) + 1;
    uint8_t header[MAT_HEADER_SIZE];
    suds_store_int32(header + MAT_HEADER_TYPE, 0);
    suds_store_int32(header + MAT_HEADER_ROWS, rows);
    suds_store_int32(header + MAT_HEADER_COLUMNS, 1);
    suds_store_int32(header + MAT_HEADER_IMAGINARY, 0);
    suds_store_int32(header + MAT_HEADER_NAME_LENGTH, name_length);
    if (platform_write(pelaro.output, header, sizeof header) != 0 ||
        platform_write(pelaro.output, pelaro.variable_name, static_cast<size_t>(name_length)) !=
            0) {
        console_printf("ERROR: write error to: %s\n", pelaro.output_path);
        return false;
    }
    return true;
}

// Writes the MAT file of one channel, or skips a trace PELARO cannot
// convert. Returns false after a printed failure.
bool write_channel(const ChannelIndexEntry *entry)
{
    // A StationComp whose trace was trimmed away (or never written) has no
    // samples to export; the other channels still are.
    if (entry->descrip_trace_position < 0) {
        chanindex_warn_channel(entry, "has no DescripTrace, channel skipped", pelaro.input_path);
        return true;
    }
    if (!chanindex_read_structure(pelaro.input_fd, entry->descrip_trace_position, &pelaro.image,
                                  pelaro.input_path))
        return false;
    const uint8_t *body = pelaro.image.body;
    char data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    int32_t sample_bytes = mat_sample_bytes(data_type);
    if (sample_bytes == 0) {
        console_printf("\nWARNING: no conversion for data type '%c', trace skipped in: %s\n",
                       isprint(static_cast<unsigned char>(data_type)) ? data_type : '?',
                       pelaro.input_path);
        return true;
    }
    int32_t samples = chanindex_trace_samples(suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES),
                                              pelaro.image.data_length, sample_bytes,
                                              pelaro.input_path);
    if (!name_mat_file(entry))
        return false;

    pelaro.output = fopen(pelaro.output_path, "w+b");
    if (pelaro.output == nullptr) {
        console_printf("\nERROR: Unable to open output file: %s\n", pelaro.output_path);
        return false;
    }
    if (!remember_mat_file()) {
        platform_close(pelaro.output);
        pelaro.output = nullptr;
        return false;
    }
    bool written = write_mat_header(samples) && write_mat_samples(samples, data_type);
    int closed = platform_close(pelaro.output);
    pelaro.output = nullptr;
    if (written && closed != 0) {
        console_printf("ERROR: write error to: %s\n", pelaro.output_path);
        return false;
    }
    return written;
}

}  // namespace

bool write_mat_files(void)
{
    pelaro.input_fd = suds_open(pelaro.input_path, SUDS_MODE_READ);
    if (pelaro.input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        return false;
    }
    ChannelIndexEntry *entries = nullptr;
    int32_t count = chanindex_build(pelaro.input_fd, &pelaro.image, pelaro.input_path, &entries);
    // StationComps alone are no waveform data either.
    if (count <= 0 || chanindex_trace_count(entries, count) == 0) {
        console_printf("\nERROR: input file contains no waveform data: %s\n", pelaro.input_path);
        free(entries);
        suds_close(pelaro.input_fd);
        return false;
    }
    bool converted = true;
    for (int32_t i = 0; i < count && converted; i++)
        converted = write_channel(&entries[i]);
    free(entries);
    bool none_written = pelaro.written_count == 0;
    forget_mat_files();
    suds_close(pelaro.input_fd);
    // Every trace skipped: no output, and no success either.
    if (converted && none_written) {
        console_printf("\nERROR: no trace could be converted: %s\n", pelaro.input_path);
        return false;
    }
    return converted;
}
