// The channel index: one pass over a SUDS file collecting, per distinct
// StationIdentifier, the positions of its StationComp and DescripTrace and
// the trace's timing; the reader that returns to them, the sample-count
// bound and the warning that names a channel. Entries grow one at a time and
// are found by a linear search, so their order is the order in which keys
// first occur.
#include "chanindex.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"

namespace {

// The station name ends after four characters and is matched in upper case;
// network, component and instrument type stay as stored.
void normalise_key(uint8_t *body)
{
    body[SUDS_STATID_STATION + SUDS_STATID_STATION_LENGTH - 1] = '\0';
    str_upper(reinterpret_cast<char *>(body + SUDS_STATID_STATION));
}

}  // namespace

bool chanindex_grow(ChannelIndexEntry **entries, int32_t *count)
{
    size_t grown = static_cast<size_t>(*count) + 1;
    void *larger = realloc(*entries, grown * sizeof(ChannelIndexEntry));
    if (larger == nullptr) {
        console_printf("\nERROR: out of memory!\n");
        free(*entries);
        *entries = nullptr;
        return false;
    }
    *entries = static_cast<ChannelIndexEntry *>(larger);
    ChannelIndexEntry *entry = &(*entries)[*count];
    memset(entry, 0, sizeof *entry);
    entry->station_comp_position = -1;
    entry->channel = 0;
    entry->descrip_trace_position = -1;
    entry->begin_time = SUDS_UNSET_TIME;
    entry->samples = 0;
    entry->rate = 0.0f;
    entry->data_type = '\0';
    ++*count;
    return true;
}

ChannelIndexEntry *chanindex_find_or_add(ChannelIndexEntry **entries, int32_t *count,
                                         const uint8_t *body)
{
    for (int32_t i = 0; i < *count; i++) {
        if (memcmp((*entries)[i].key, body, SUDS_STATID_SIZE) == 0)
            return &(*entries)[i];
    }
    if (!chanindex_grow(entries, count))
        return nullptr;
    ChannelIndexEntry *entry = &(*entries)[*count - 1];
    memcpy(entry->key, body, SUDS_STATID_SIZE);
    return entry;
}

int32_t chanindex_build(int16_t fd, SudsStructBuffer *image, const char *input_path,
                        ChannelIndexEntry **entries)
{
    *entries = nullptr;
    int32_t count = 0;
    console_printf("Indexing input file: %s\n\n", input_path);
    int16_t status;
    while ((status = suds_read_struct(fd, image)) != -1) {
        if (status == 0) {
            console_printf("\n%s\n", suds_error_text());
            free(*entries);
            *entries = nullptr;
            return 0;
        }
        if (image->type != SudsType::StationComp && image->type != SudsType::DescripTrace)
            continue;
        normalise_key(image->body);
        ChannelIndexEntry *entry = chanindex_find_or_add(entries, &count, image->body);
        if (entry == nullptr)
            return 0;
        const uint8_t *body = image->body;
        if (image->type == SudsType::StationComp) {
            entry->station_comp_position = suds_struct_position(fd);
            entry->channel = suds_load_int16(body + SUDS_STATIONCOMP_CHANNEL);
        } else {
            entry->descrip_trace_position = suds_struct_position(fd);
            entry->begin_time = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME);
            entry->samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
            entry->rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE);
            entry->data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
        }
    }
    return count;
}

void chanindex_warn_channel(const ChannelIndexEntry *entry, const char *what,
                            const char *input_path)
{
    // Key bytes come from the file: never let one garble the console.
    char station[SUDS_STATID_STATION_LENGTH + 1];
    size_t length = strnlen(reinterpret_cast<const char *>(entry->key + SUDS_STATID_STATION),
                            SUDS_STATID_STATION_LENGTH);
    for (size_t i = 0; i < length; i++) {
        unsigned char byte = entry->key[SUDS_STATID_STATION + i];
        station[i] = isprint(byte) ? static_cast<char>(byte) : '?';
    }
    station[length] = '\0';
    unsigned char component = entry->key[SUDS_STATID_COMPONENT];
    console_printf("\nWARNING: station %s component %c %s in: %s\n", station,
                   isprint(component) ? static_cast<char>(component) : '?', what, input_path);
}

int32_t chanindex_trace_count(const ChannelIndexEntry *entries, int32_t count)
{
    int32_t traces = 0;
    for (int32_t i = 0; i < count; i++) {
        if (entries[i].descrip_trace_position >= 0)
            traces++;
    }
    return traces;
}

bool chanindex_read_structure(int16_t fd, int32_t position, SudsStructBuffer *image,
                              const char *input_path)
{
    int16_t status = suds_seek(fd, position);
    if (status == 1)
        status = suds_read_struct(fd, image);
    if (status == 1)
        return true;
    // The library leaves no message when it meets the end of the file.
    if (status == -1)
        console_printf("\nERROR: Unexpected end of file: %s\n", input_path);
    else
        console_printf("\n%s\n", suds_error_text());
    return false;
}

int32_t chanindex_trace_samples(int32_t samples, int32_t data_length, int32_t bytes_per_sample,
                                const char *input_path)
{
    if (samples < 0) {
        console_printf("\nWARNING: negative sample count %ld taken as 0 in: %s\n",
                       static_cast<long>(samples), input_path);
        return 0;
    }
    int32_t block_samples =
        data_length > 0 && bytes_per_sample > 0 ? data_length / bytes_per_sample : 0;
    if (samples > block_samples) {
        console_printf("\nWARNING: %ld samples stated but the data block holds %ld in: %s\n",
                       static_cast<long>(samples), static_cast<long>(block_samples), input_path);
        return block_samples;
    }
    return samples;
}
