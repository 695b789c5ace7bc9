// GORVAL's conversion: index the input's channels, then per channel read its
// StationComp and DescripTrace again and write the WID2 line, the DAT2 block
// and the CHK2 line. Traces whose samples are not integers or whose start
// time or rate WID2 cannot hold, and channels without a trace, are skipped
// with a warning. The output is created for the first trace written, so a
// run that converts no trace leaves no file (and fails).
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "gorval.h"
#include "sample_format.h"
#include "textio.h"

GorvalState gorval;

namespace {

// A component angle, or -1.0 for the no-value.
float component_angle(int32_t field)
{
    int16_t angle = suds_load_int16(gorval.image.body + field);
    return angle == SUDS_NO_VALUE ? -1.0f : static_cast<float>(angle);
}

// True for the data type letters whose samples are integers of a known
// layout; 'f', 'd' and any other letter have none that GSE2.0 can hold.
bool has_integer_samples(char data_type)
{
    return data_type != '\0' && strchr("2ilqsu", data_type) != nullptr;
}

// Creates the output file unless it is open already. Returns true, or false
// after printing that it cannot be created.
bool open_output(void)
{
    if (gorval.output == nullptr)
        gorval.output = fopen(gorval.output_path, "w");
    if (gorval.output == nullptr) {
        console_printf("\nERROR: Unable to open output file: %s\n", gorval.output_path);
        return false;
    }
    return true;
}

// Writes the WID2, DAT2 and CHK2 lines of one channel, or skips a trace
// without integer samples or whose WID2 line cannot hold its start time or
// rate, and a channel without a trace. Returns false after a printed failure.
bool write_channel(const ChannelIndexEntry *entry)
{
    if (entry->descrip_trace_position < 0) {
        chanindex_warn_channel(entry, "has no DescripTrace, channel skipped", gorval.input_path);
        return true;
    }
    // Without a StationComp the angles are unknown: written as unset, as
    // for a StationComp that leaves them unset.
    bool has_station_comp = entry->station_comp_position >= 0;
    float horizontal_angle = -1.0f;
    float vertical_angle = -1.0f;
    if (has_station_comp) {
        if (!chanindex_read_structure(gorval.input_fd, entry->station_comp_position,
                                      &gorval.image, gorval.input_path))
            return false;
        horizontal_angle = component_angle(SUDS_STATIONCOMP_AZIMUTH);
        vertical_angle = component_angle(SUDS_STATIONCOMP_INCIDENCE);
    }
    if (!chanindex_read_structure(gorval.input_fd, entry->descrip_trace_position, &gorval.image,
                                  gorval.input_path))
        return false;

    const uint8_t *body = gorval.image.body;
    char data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
    if (!has_integer_samples(data_type)) {
        console_printf("\nWARNING: data type '%c' has no integer samples, trace skipped in: %s\n",
                       isprint(static_cast<unsigned char>(data_type)) ? data_type : '?',
                       gorval.input_path);
        return true;
    }
    char refusal[GSE_LINE_SIZE];
    if (!wid2_values_fit(refusal, sizeof refusal)) {
        chanindex_warn_channel(entry, refusal, gorval.input_path);
        return true;
    }
    if (!has_station_comp)
        chanindex_warn_channel(entry, "has no StationComp, angles written unset",
                               gorval.input_path);
    if (!open_output())
        return false;
    set_sample_format(data_type);
    int32_t samples = chanindex_trace_samples(suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES),
                                              gorval.image.data_length,
                                              sample_format.bytes_per_sample,
                                              gorval.input_path);
    return write_wid2(gorval.output, samples, horizontal_angle, vertical_angle) &&
           write_dat2(gorval.output, samples, data_type) && finish_dat2(gorval.output);
}

}  // namespace

bool convert_to_gse(void)
{
    gorval.input_fd = suds_open(gorval.input_path, SUDS_MODE_READ);
    if (gorval.input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        return false;
    }
    ChannelIndexEntry *entries = nullptr;
    int32_t count = chanindex_build(gorval.input_fd, &gorval.image, gorval.input_path, &entries);
    // StationComps alone are no waveform data either: no empty output.
    if (count <= 0 || chanindex_trace_count(entries, count) == 0) {
        console_printf("\nERROR: input file contains no waveform data: %s\n", gorval.input_path);
        free(entries);
        suds_close(gorval.input_fd);
        return false;
    }
    bool converted = true;
    for (int32_t i = 0; i < count && converted; i++)
        converted = write_channel(&entries[i]);
    free(entries);
    suds_close(gorval.input_fd);
    if (gorval.output == nullptr) {
        // Every trace skipped: an earlier output of this name stays as it was.
        if (converted)
            console_printf("\nERROR: no trace could be converted: %s\n", gorval.input_path);
        return false;
    }
    if (platform_close(gorval.output) != 0 && converted) {
        printf("\nERROR: Write error to output file!\n");
        converted = false;
    }
    gorval.output = nullptr;
    return converted;
}
