// The channel index: one pass over a SUDS file that gathers DescripTraces
// by channel (short key and long identifier) and StationComps by their own
// short key and long identifier, then pairs each StationComp group with the
// channels it belongs to and orders the channels by their first structure in
// the file. Also the reader that returns to the positions, the sample-count
// bound and the warning that names a channel. Searches are linear.
#include "chanindex.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "timeutil.h"

namespace {

// A channel, or a group of StationComps of one short key and long
// identifier, while the file is read.
struct Sighting {
    ChannelIndexEntry entry;
    int32_t first_position;  // tag offset of the first structure of this kind
    int32_t order_position;  // that of the first structure of the channel
    bool paired;             // trace: has a StationComp of its own long
                             // identifier; StationComp group: belongs to a trace
};

// An array of sightings that grows one element at a time.
struct SightingList {
    Sighting *items;
    int32_t count;
};

// The whole station name keys the channel: bytes after its end and its
// trailing blanks are cleared, letters upper-cased; network, component and
// instrument type stay as stored.
void normalise_key(uint8_t *key)
{
    clear_station_name_tail(key);
    upper_case_station_name(key);
}

bool same_key(const ChannelIndexEntry *entry, const uint8_t *key)
{
    return memcmp(entry->key, key, SUDS_STATID_SIZE) == 0;
}

// The sighting of key and long_id in list, or none.
Sighting *find_sighting(SightingList *list, const uint8_t *key, const uint8_t *long_id)
{
    for (int32_t i = 0; i < list->count; i++) {
        Sighting *sighting = &list->items[i];
        if (same_key(&sighting->entry, key) &&
            long_station_ids_equal(sighting->entry.long_id, long_id))
            return sighting;
    }
    return nullptr;
}

// Appends a sighting of key and long_id first seen at position, nothing of
// it seen yet; none after an allocation failure (its message printed).
Sighting *add_sighting(SightingList *list, const uint8_t *key, const uint8_t *long_id,
                       int32_t position)
{
    void *larger =
        realloc(list->items, (static_cast<size_t>(list->count) + 1) * sizeof(Sighting));
    if (larger == nullptr) {
        console_printf("\nERROR: out of memory!\n");
        return nullptr;
    }
    list->items = static_cast<Sighting *>(larger);
    Sighting *sighting = &list->items[list->count++];
    memset(sighting, 0, sizeof *sighting);
    sighting->entry.station_comp_position = -1;
    sighting->entry.descrip_trace_position = -1;
    sighting->entry.begin_time = SUDS_UNSET_TIME;
    memcpy(sighting->entry.key, key, SUDS_STATID_SIZE);
    memcpy(sighting->entry.long_id, long_id, SUDS_LONGSTATID_SIZE);
    sighting->first_position = position;
    sighting->order_position = position;
    return sighting;
}

// The warning of chanindex_warn_channel, with the long identifier shown when
// show_long_id is set.
void warn_channel(const ChannelIndexEntry *entry, bool show_long_id, const char *what,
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
    // Channels of one short key differ only in their long identifiers.
    char long_text[STATION_ID_TEXT_SIZE + 3] = "";
    if (show_long_id && long_station_id_is_set(entry->long_id)) {
        char id_text[STATION_ID_TEXT_SIZE];
        format_long_station_id(id_text, entry->long_id);
        for (char *p = id_text; *p != '\0'; p++) {
            if (!isprint(static_cast<unsigned char>(*p)))
                *p = '?';
        }
        snprintf(long_text, sizeof long_text, " (%s)", id_text);
    }
    console_printf("\nWARNING: station %s component %c%s %s in: %s\n", station,
                   isprint(component) ? static_cast<char>(component) : '?', long_text, what,
                   input_path);
}

// Stores the DescripTrace at position in its channel; a trace stored there
// before is replaced, which the warning says.
void take_trace(ChannelIndexEntry *entry, const uint8_t *body, int32_t position,
                const char *input_path)
{
    if (entry->descrip_trace_position >= 0) {
        char what[160];
        snprintf(what, sizeof what,
                 "has a later DescripTrace: the one at byte %ld (begins %s, %ld samples) "
                 "is not exported",
                 static_cast<long>(entry->descrip_trace_position),
                 format_time(entry->begin_time, 4), static_cast<long>(entry->samples));
        warn_channel(entry, true, what, input_path);
    }
    entry->descrip_trace_position = position;
    entry->begin_time = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME);
    entry->samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
    entry->rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE);
    entry->data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
}

// Gives the channel the StationComp group's last StationComp, unless the
// channel already holds one that lies later in the file.
void attach_station_comp(Sighting *channel, const Sighting *group)
{
    ChannelIndexEntry *entry = &channel->entry;
    if (group->entry.station_comp_position > entry->station_comp_position) {
        entry->station_comp_position = group->entry.station_comp_position;
        entry->channel = group->entry.channel;
    }
    if (group->first_position < channel->order_position)
        channel->order_position = group->first_position;
}

// Pairs every StationComp group with the channels it belongs to: the one
// channel of its short key whose trace has its long identifier; failing
// that, every channel of its short key without such a StationComp of its own.
void pair_station_comps(SightingList *traces, SightingList *groups)
{
    for (int32_t g = 0; g < groups->count; g++) {
        Sighting *group = &groups->items[g];
        for (int32_t t = 0; t < traces->count && !group->paired; t++) {
            Sighting *channel = &traces->items[t];
            if (same_key(&channel->entry, group->entry.key) &&
                long_station_ids_equal(channel->entry.long_id, group->entry.long_id)) {
                attach_station_comp(channel, group);
                channel->paired = true;
                group->paired = true;
            }
        }
    }
    for (int32_t g = 0; g < groups->count; g++) {
        Sighting *group = &groups->items[g];
        if (group->paired)
            continue;
        for (int32_t t = 0; t < traces->count; t++) {
            Sighting *channel = &traces->items[t];
            if (!channel->paired && same_key(&channel->entry, group->entry.key)) {
                attach_station_comp(channel, group);
                group->paired = true;
            }
        }
    }
}

// qsort order of two channels: by their first structure, and channels that
// share it (one StationComp for several traces) by their first trace.
int compare_order(const void *a, const void *b)
{
    const Sighting *left = static_cast<const Sighting *>(a);
    const Sighting *right = static_cast<const Sighting *>(b);
    if (left->order_position != right->order_position)
        return left->order_position < right->order_position ? -1 : 1;
    if (left->first_position != right->first_position)
        return left->first_position < right->first_position ? -1 : 1;
    return 0;
}

// How many channels the list holds for key.
int32_t channels_of_key(const SightingList *list, const uint8_t *key)
{
    int32_t channels = 0;
    for (int32_t i = 0; i < list->count; i++) {
        if (same_key(&list->items[i].entry, key))
            channels++;
    }
    return channels;
}

// True when one of the first count channels of the list, all with a trace,
// has key.
bool key_has_trace(const SightingList *list, int32_t count, const uint8_t *key)
{
    for (int32_t i = 0; i < count; i++) {
        if (same_key(&list->items[i].entry, key))
            return true;
    }
    return false;
}

// The channel of key among the list's channels from index first on, or none.
Sighting *find_key(SightingList *list, int32_t first, const uint8_t *key)
{
    for (int32_t i = first; i < list->count; i++) {
        if (same_key(&list->items[i].entry, key))
            return &list->items[i];
    }
    return nullptr;
}

// Moves the channels with a trace and the StationComp groups that belong to
// none into one list in channel order, then copies them into *entries.
// Returns the count; 0 with *entries none after an allocation failure.
int32_t order_channels(SightingList *traces, const SightingList *groups,
                       ChannelIndexEntry **entries)
{
    int32_t trace_channels = traces->count;
    for (int32_t g = 0; g < groups->count; g++) {
        const Sighting *group = &groups->items[g];
        if (group->paired)
            continue;
        bool traced = key_has_trace(traces, trace_channels, group->entry.key);
        // A group without long identifier that no trace of its key takes,
        // each having a StationComp of its own, names no channel apart from
        // theirs; one with a long identifier names a channel whose trace is
        // missing.
        if (traced && !long_station_id_is_set(group->entry.long_id))
            continue;
        // A key without any trace is one channel without trace, whatever
        // long identifiers its StationComps carry.
        Sighting *alone = traced ? nullptr : find_key(traces, trace_channels, group->entry.key);
        if (alone != nullptr) {
            attach_station_comp(alone, group);
            continue;
        }
        alone = add_sighting(traces, group->entry.key, group->entry.long_id,
                             group->first_position);
        if (alone == nullptr)
            return 0;
        *alone = *group;
    }
    if (traces->count == 0)
        return 0;
    qsort(traces->items, static_cast<size_t>(traces->count), sizeof(Sighting), compare_order);
    *entries = static_cast<ChannelIndexEntry *>(
        malloc(static_cast<size_t>(traces->count) * sizeof(ChannelIndexEntry)));
    if (*entries == nullptr) {
        console_printf("\nERROR: out of memory!\n");
        return 0;
    }
    for (int32_t i = 0; i < traces->count; i++) {
        (*entries)[i] = traces->items[i].entry;
        (*entries)[i].shares_key = channels_of_key(traces, traces->items[i].entry.key) > 1;
    }
    return traces->count;
}

}  // namespace

int32_t chanindex_build(int16_t fd, SudsStructBuffer *image, const char *input_path,
                        ChannelIndexEntry **entries)
{
    *entries = nullptr;
    SightingList traces = {nullptr, 0};
    SightingList groups = {nullptr, 0};
    console_printf("Indexing input file: %s\n\n", input_path);
    bool indexed = true;
    for (;;) {
        int16_t status = suds_read_struct(fd, image);
        if (status == -1)
            break;
        if (status == 0) {
            console_printf("\n%s\n", suds_error_text());
            indexed = false;
            break;
        }
        bool is_trace = image->type == SudsType::DescripTrace;
        if (!is_trace && image->type != SudsType::StationComp)
            continue;
        const uint8_t *body = image->body;
        uint8_t key[SUDS_STATID_SIZE];
        memcpy(key, body, SUDS_STATID_SIZE);
        normalise_key(key);
        int32_t position = suds_struct_position(fd);
        const uint8_t *long_id = is_trace ? body + SUDS_DESCRIPTRACE_LONG_STATION_ID
                                          : body + SUDS_STATIONCOMP_LONG_STATION_ID;
        SightingList *list = is_trace ? &traces : &groups;
        Sighting *sighting = find_sighting(list, key, long_id);
        if (sighting == nullptr)
            sighting = add_sighting(list, key, long_id, position);
        if (sighting == nullptr) {
            indexed = false;
            break;
        }
        if (is_trace) {
            take_trace(&sighting->entry, body, position, input_path);
        } else {
            sighting->entry.station_comp_position = position;
            sighting->entry.channel = suds_load_int16(body + SUDS_STATIONCOMP_CHANNEL);
        }
    }
    int32_t count = 0;
    if (indexed) {
        pair_station_comps(&traces, &groups);
        count = order_channels(&traces, &groups, entries);
    }
    free(traces.items);
    free(groups.items);
    return count;
}

void chanindex_warn_channel(const ChannelIndexEntry *entry, const char *what,
                            const char *input_path)
{
    warn_channel(entry, entry->shares_key, what, input_path);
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
