// BANTREL's phase index: the Feature structures of the input gathered per
// station (the whole name, and the network and station of the long
// identifier where the picks carry them) into P, S and coda-end slots;
// without any Feature, the first trace's start as a P arrival.
#include <cstdlib>
#include <cstring>

#include "bantrel.h"
#include "console_printf.h"
#include "station_id.h"

namespace {

// Files the pick in image into its entry's slot by its observed phase.
void file_pick(PhaseIndexEntry *entry, const uint8_t *feature)
{
    switch (suds_load_int16(feature + SUDS_FEATURE_PHASE)) {
    case SUDS_PHASE_P:
        memcpy(entry->p_slot, feature, FEATURE_SIZE);
        break;
    case SUDS_PHASE_S:
        memcpy(entry->s_slot, feature, FEATURE_SIZE);
        break;
    case SUDS_PHASE_CODA_END:
        memcpy(entry->coda_slot, feature, FEATURE_SIZE);
        break;
    default:
        break;
    }
}

// Reads to the first DescripTrace and makes its start, with its time
// correction, the P arrival of its station. Returns the count, 0 after a
// printed failure or when there is no trace.
int32_t index_first_trace(PhaseIndexEntry **entries)
{
    suds_rewind(bantrel.input_fd);
    int16_t status;
    while ((status = suds_read_struct(bantrel.input_fd, &bantrel.image)) == 1 &&
           bantrel.image.type != SudsType::DescripTrace) {
    }
    if (status == 0)
        console_printf("\n%s\n", suds_error_text());
    if (status != 1)
        return 0;
    uint8_t *trace = bantrel.image.body;
    upper_case_station_name(trace);
    int32_t count = 0;
    PhaseIndexEntry *entry = phase_index_find_or_add(entries, &count, trace,
                                                     trace + SUDS_DESCRIPTRACE_LONG_STATION_ID);
    if (entry == nullptr)
        return 0;
    memcpy(entry->p_slot + SUDS_FEATURE_STATION_ID, trace + SUDS_DESCRIPTRACE_STATION_ID,
           SUDS_STATID_SIZE);
    suds_store_double(entry->p_slot + SUDS_FEATURE_PHASE_TIME,
                      suds_load_double(trace + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                          suds_load_double(trace + SUDS_DESCRIPTRACE_TIME_CORRECTION));
    suds_store_int16(entry->p_slot + SUDS_FEATURE_PHASE, SUDS_PHASE_P);
    entry->p_slot[SUDS_FEATURE_TIMING_QUALITY] = '5';
    return count;
}

}  // namespace

bool phase_index_grow(PhaseIndexEntry **entries, int32_t *count)
{
    size_t grown = static_cast<size_t>(*count) + 1;
    void *larger = realloc(*entries, grown * sizeof(PhaseIndexEntry));
    if (larger == nullptr) {
        console_printf("\nERROR: out of memory!\n");
        free(*entries);
        *entries = nullptr;
        return false;
    }
    *entries = static_cast<PhaseIndexEntry *>(larger);
    SudsStructBuffer defaults;
    defaults.type = SudsType::Feature;
    suds_init_struct(&defaults);
    PhaseIndexEntry *entry = &(*entries)[*count];
    memset(entry->key, 0, sizeof entry->key);
    memset(entry->long_station, 0, sizeof entry->long_station);
    memcpy(entry->p_slot, defaults.body, FEATURE_SIZE);
    memcpy(entry->s_slot, defaults.body, FEATURE_SIZE);
    memcpy(entry->coda_slot, defaults.body, FEATURE_SIZE);
    ++*count;
    return true;
}

PhaseIndexEntry *phase_index_find_or_add(PhaseIndexEntry **entries, int32_t *count,
                                         const uint8_t *body, const uint8_t *long_id)
{
    // A station line gathers all components of a station.
    uint8_t long_station[SUDS_LONGSTATID_SIZE];
    memcpy(long_station, long_id, SUDS_LONGSTATID_COMPONENT);
    memset(long_station + SUDS_LONGSTATID_COMPONENT, 0,
           SUDS_LONGSTATID_SIZE - SUDS_LONGSTATID_COMPONENT);
    bool labelled = long_station_id_is_set(long_station);
    PhaseIndexEntry *unlabelled = nullptr;
    for (int32_t i = 0; i < *count; i++) {
        PhaseIndexEntry *entry = &(*entries)[i];
        // Picks under a name once padded with blanks join those without.
        if (!station_names_equal(entry->key, body))
            continue;
        if (!labelled || long_station_ids_equal(entry->long_station, long_station))
            return entry;
        if (!long_station_id_is_set(entry->long_station))
            unlabelled = entry;
    }
    if (unlabelled != nullptr) {
        memcpy(unlabelled->long_station, long_station, SUDS_LONGSTATID_SIZE);
        return unlabelled;
    }
    if (!phase_index_grow(entries, count))
        return nullptr;
    PhaseIndexEntry *entry = &(*entries)[*count - 1];
    memcpy(entry->key, body, SUDS_STATID_SIZE);
    memcpy(entry->long_station, long_station, SUDS_LONGSTATID_SIZE);
    return entry;
}

int32_t build_phase_index(PhaseIndexEntry **entries)
{
    *entries = nullptr;
    int32_t count = 0;
    bool saw_feature = false;
    console_printf("Indexing input file: %s\n", bantrel.input_path);
    int16_t status;
    while ((status = suds_read_struct(bantrel.input_fd, &bantrel.image)) != -1) {
        if (status == 0) {
            console_printf("\n%s\n", suds_error_text());
            free(*entries);
            *entries = nullptr;
            return 0;
        }
        if (bantrel.image.type != SudsType::Feature)
            continue;
        saw_feature = true;
        upper_case_station_name(bantrel.image.body);
        PhaseIndexEntry *entry = phase_index_find_or_add(
            entries, &count, bantrel.image.body,
            bantrel.image.body + SUDS_FEATURE_LONG_STATION_ID);
        if (entry == nullptr)
            return 0;
        file_pick(entry, bantrel.image.body);
    }
    if (saw_feature)
        return count;
    return index_first_trace(entries);
}
