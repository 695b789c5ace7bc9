// KORVEN's waveform input: finds the first DescripTrace of the wanted station
// in the SUDS file, reads its samples into a float trace and removes the
// baseline mean or takes the first difference. Messages go to standard error.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

#include "korven.h"
#include "sample_format.h"
#include "suds.h"
#include "timeutil.h"

WaveformSampleFormat waveform_format;

namespace {

// Copies at most length characters of field into the text at dest (length
// + 1 bytes), terminated.
void copy_field_text(uint8_t *dest, const uint8_t *field, size_t length)
{
    size_t used = strnlen(reinterpret_cast<const char *>(field), length);
    memcpy(dest, field, used);
    dest[used] = '\0';
}

// The trace's long identifier; when all its texts are empty it is made from
// the short StationIdentifier at the start of the DescripTrace.
void trace_identifier(const uint8_t *body, uint8_t *id)
{
    memcpy(id, body + SUDS_DESCRIPTRACE_LONG_STATION_ID, SUDS_LONGSTATID_SIZE);
    if (id[SUDS_LONGSTATID_NETWORK] != '\0' || id[SUDS_LONGSTATID_STATION] != '\0' ||
        id[SUDS_LONGSTATID_COMPONENT] != '\0')
        return;
    const uint8_t *short_id = body + SUDS_DESCRIPTRACE_STATION_ID;
    copy_field_text(id + SUDS_LONGSTATID_NETWORK, short_id + SUDS_STATID_NETWORK,
                    SUDS_STATID_NETWORK_LENGTH);
    copy_field_text(id + SUDS_LONGSTATID_STATION, short_id + SUDS_STATID_STATION,
                    SUDS_STATID_STATION_LENGTH);
    copy_field_text(id + SUDS_LONGSTATID_COMPONENT, short_id + SUDS_STATID_COMPONENT, 1);
}

// Prefix test of one identifier text: the wanted text over its own length.
bool text_matches(const uint8_t *wanted, const uint8_t *trace, size_t field_length)
{
    const char *wanted_text = reinterpret_cast<const char *>(wanted);
    size_t length = strnlen(wanted_text, field_length);
    return strncasecmp(wanted_text, reinterpret_cast<const char *>(trace), length) == 0;
}

// Prints the SUDS library's last failure.
void print_suds_error(void)
{
    fprintf(stderr, "\n%s\n", suds_error_text());
}

// Scans the open file for the first DescripTrace of the wanted station.
// Returns 1 with its image in trace, -1 when none matches, 0 after a failure
// (message printed).
int16_t find_station_trace(int16_t fd, uint8_t *wanted, SudsStructBuffer *trace)
{
    for (;;) {
        int16_t status = suds_read_struct(fd, trace);
        if (status == -1)
            return -1;
        if (status == 0) {
            print_suds_error();
            return 0;
        }
        if (trace->type != SudsType::DescripTrace)
            continue;
        uint8_t id[SUDS_LONGSTATID_SIZE];
        trace_identifier(trace->body, id);
        if (station_matches(wanted, id))
            return 1;
    }
}

// Bytes of the current data block that the file really holds: the data
// length, cut where the file ends.
int64_t data_bytes_present(int16_t fd, const char *path, int32_t data_length)
{
    struct stat file_status;
    int32_t position = suds_tell(fd);
    if (position < 0 || stat(path, &file_status) != 0)
        return data_length;
    int64_t left = static_cast<int64_t>(file_status.st_size) - position;
    return std::clamp<int64_t>(left, 0, data_length);
}

// Converts count samples of the data block into waveform_format.samples.
void convert_samples(const uint8_t *data, int32_t count)
{
    WaveformSampleFormat &format = waveform_format;
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t *sample = data + static_cast<size_t>(i) * format.bytes_per_sample;
        if (format.bytes_per_sample == 4) {
            format.samples[i] = static_cast<float>(suds_load_int32(sample));
        } else {
            double word = format.unsigned_words ? suds_load_uint16(sample)
                                                : suds_load_int16(sample);
            format.samples[i] = static_cast<float>(word - format.zero_offset);
        }
    }
}

// Subtracts the mean of the first baseline_samples samples (all of them in a
// shorter trace); a count below 1 removes nothing.
void remove_baseline(float *samples, int32_t count, int32_t baseline_samples)
{
    if (baseline_samples < 1)
        return;
    int32_t used = std::min(baseline_samples, count);
    double sum = 0.0;
    for (int32_t i = 0; i < used; ++i)
        sum += samples[i];
    double mean = sum / used;
    for (int32_t i = 0; i < count; ++i)
        samples[i] = static_cast<float>(samples[i] - mean);
}

// Replaces the trace by its first difference over dt; one sample fewer.
void differentiate_trace(float *samples, int32_t *count, float sample_rate)
{
    float dt = 1.0f / sample_rate;
    for (int32_t i = 0; i + 1 < *count; ++i)
        samples[i] = (samples[i + 1] - samples[i]) / dt;
    samples[*count - 1] = 0.0f;
    --*count;
}

// Checks the matched trace's count and rate, before anything is allocated;
// a data block shorter than the count shortens the trace. Returns false
// after printing the error.
bool trace_usable(SpectraSettings *settings, int64_t bytes_present)
{
    int64_t whole_samples = bytes_present / waveform_format.bytes_per_sample;
    if (settings->num_samples > whole_samples) {
        fprintf(stderr, "\nWARNING: data block of station %s holds %ld of %ld samples\n",
                settings->station, static_cast<long>(whole_samples),
                static_cast<long>(settings->num_samples));
        settings->num_samples = static_cast<int32_t>(whole_samples);
    }
    if (settings->num_samples < 2) {
        fprintf(stderr, "\nERROR: station %s in %s has fewer than 2 samples\n",
                settings->station, settings->input_path);
        return false;
    }
    // The sampling interval 1 / rate must be a single too (not so for a
    // rate below about 3e-39), and so must the plot's grey line at ten
    // sampling intervals (not so below about 3e-38).
    if (!std::isfinite(settings->sample_rate) || !(settings->sample_rate > 0.0f) ||
        !std::isfinite(1.0f / settings->sample_rate) ||
        !std::isfinite(MARKER_SAMPLE_INTERVALS * (1.0f / settings->sample_rate))) {
        report_invalid_sample_rate(settings);
        return false;
    }
    return true;
}

// Reads the samples of the matched trace and converts them. Returns 1, or 0
// after printing the error; the file stays open for the caller to close.
int16_t read_trace_samples(int16_t fd, SpectraSettings *settings, int32_t data_length)
{
    int64_t bytes_present = data_bytes_present(fd, settings->input_path, data_length);
    if (!trace_usable(settings, bytes_present))
        return 0;
    size_t data_bytes =
        static_cast<size_t>(settings->num_samples) * waveform_format.bytes_per_sample;
    uint8_t *data = static_cast<uint8_t *>(malloc(data_bytes));
    if (data == nullptr) {
        fprintf(stderr, "\nERROR: not enough memory\n");
        return 0;
    }
    if (!suds_read_data(fd, data, static_cast<int32_t>(data_bytes))) {
        print_suds_error();
        free(data);
        return 0;
    }
    waveform_format.samples =
        static_cast<float *>(malloc(sizeof(float) * static_cast<size_t>(settings->num_samples)));
    if (waveform_format.samples == nullptr) {
        fprintf(stderr, "\nERROR: not enough memory\n");
        free(data);
        return 0;
    }
    convert_samples(data, settings->num_samples);
    free(data);
    return 1;
}

}  // namespace

void report_invalid_sample_rate(const SpectraSettings *settings)
{
    fprintf(stderr, "\nERROR: station %s in %s has no valid sample rate\n", settings->station,
            settings->input_path);
}

int set_waveform_sample_format(char letter)
{
    // The shared table leaves its record untouched for an unknown letter.
    sample_format = SampleFormat{};
    set_sample_format(letter);
    if (sample_format.bytes_per_sample == 0)
        return 0;
    waveform_format.bytes_per_sample = sample_format.bytes_per_sample;
    waveform_format.zero_offset = sample_format.zero_offset;
    waveform_format.unsigned_words = letter == SUDS_SAMPLE_OFFSET16;
    return 1;
}

int station_matches(uint8_t *wanted, const uint8_t *trace)
{
    if (!text_matches(wanted + SUDS_LONGSTATID_COMPONENT, trace + SUDS_LONGSTATID_COMPONENT,
                      SUDS_LONGSTATID_COMPONENT_LENGTH))
        return 0;
    if (wanted[SUDS_LONGSTATID_STATION] != '\0' &&
        !text_matches(wanted + SUDS_LONGSTATID_STATION, trace + SUDS_LONGSTATID_STATION,
                      SUDS_LONGSTATID_STATION_LENGTH))
        return 0;
    if (wanted[SUDS_LONGSTATID_NETWORK] != '\0' &&
        !text_matches(wanted + SUDS_LONGSTATID_NETWORK, trace + SUDS_LONGSTATID_NETWORK,
                      SUDS_LONGSTATID_NETWORK_LENGTH))
        return 0;
    memcpy(wanted, trace, SUDS_LONGSTATID_SIZE);
    return 1;
}

int16_t read_station_waveform(SpectraSettings *settings)
{
    int16_t fd = suds_open(settings->input_path, SUDS_MODE_READ);
    if (fd == 0) {
        print_suds_error();
        return 0;
    }
    uint8_t wanted[SUDS_LONGSTATID_SIZE];
    parse_long_station_id(wanted, settings->station);

    SudsStructBuffer trace;
    int16_t found = find_station_trace(fd, wanted, &trace);
    if (found == -1)
        fprintf(stderr, "\nERROR: station %s not found in %s\n", settings->station,
                settings->input_path);
    if (found != 1) {
        suds_close(fd);
        return 0;
    }
    const uint8_t *body = trace.body;
    settings->sample_rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                            suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
    settings->num_samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    if (!set_waveform_sample_format(static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]))) {
        fprintf(stderr, "\nERROR: unsupported data type!\n");
        suds_close(fd);
        return 0;
    }
    int16_t status = read_trace_samples(fd, settings, trace.data_length);
    suds_close(fd);
    if (status == 0)
        return 0;

    if (settings->differentiate)
        differentiate_trace(waveform_format.samples, &settings->num_samples,
                            settings->sample_rate);
    else
        remove_baseline(waveform_format.samples, settings->num_samples,
                        settings->baseline_samples);
    return 1;
}
