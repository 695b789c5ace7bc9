// The trace index: one pass over the input file gathering StationComp,
// Instrument, Feature and DescripTrace structures into one record per
// station component, keyed on the whole station name, sorted by the begin
// time of the trace.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "neskar.h"

namespace {

// Sets a slot to a Feature at its no-value defaults (observed phase 0).
void init_feature_slot(uint8_t *slot)
{
    SudsStructBuffer feature;
    feature.type = SudsType::Feature;
    suds_init_struct(&feature);
    memcpy(slot, feature.body, FEATURE_BODY_SIZE);
}

// The slot and position that a Feature of this observed phase belongs in;
// false for a phase the picker does not keep.
bool feature_slot_of(PickTrace *trace, int16_t phase, uint8_t **slot, int32_t **position)
{
    switch (phase) {
    case SUDS_PHASE_P:
        *slot = trace->p_slot;
        *position = &trace->p_feature_position;
        return true;
    case SUDS_PHASE_S:
        *slot = trace->s_slot;
        *position = &trace->s_feature_position;
        return true;
    case SUDS_PHASE_CODA_END:
        *slot = trace->coda_slot;
        *position = &trace->coda_feature_position;
        return true;
    default:
        return false;
    }
}

// Stores what the structure in struct_buffer, found at position, tells the
// record.
void gather_structure(PickTrace *trace, int32_t position)
{
    const uint8_t *body = struct_buffer.body;
    switch (struct_buffer.type) {
    case SudsType::StationComp:
        trace->station_comp_position = position;
        break;
    case SudsType::Instrument:
        trace->instrument_position = position;
        break;
    case SudsType::DescripTrace:
        trace->descrip_trace_position = position;
        trace->begin_time = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                            suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
        trace->samples = suds_load_int32(body + SUDS_DESCRIPTRACE_SAMPLES);
        trace->rate = suds_load_float(body + SUDS_DESCRIPTRACE_SAMPLE_RATE) +
                      suds_load_float(body + SUDS_DESCRIPTRACE_RATE_CORRECTION);
        trace->data_type = static_cast<char>(body[SUDS_DESCRIPTRACE_DATA_TYPE]);
        memcpy(trace->long_id, body + SUDS_DESCRIPTRACE_LONG_STATION_ID, SUDS_LONGSTATID_SIZE);
        trace->data_length = struct_buffer.data_length;
        break;
    case SudsType::Feature: {
        uint8_t *slot = nullptr;
        int32_t *slot_position = nullptr;
        if (feature_slot_of(trace, suds_load_int16(body + SUDS_FEATURE_PHASE), &slot,
                            &slot_position)) {
            *slot_position = position;
            memcpy(slot, body, FEATURE_BODY_SIZE);
        }
        break;
    }
    default:
        break;
    }
}

bool is_gathered_type(int16_t type)
{
    return type == SudsType::StationComp || type == SudsType::Instrument ||
           type == SudsType::Feature || type == SudsType::DescripTrace;
}

// Clears the bytes of the StationIdentifier's station name that follow its
// end, so a name matches whatever its writer left after the terminator.
void normalise_station_name(uint8_t *station_id)
{
    uint8_t *name = station_id + SUDS_STATID_STATION;
    bool ended = false;
    for (int32_t i = 0; i < SUDS_STATID_STATION_LENGTH; ++i) {
        ended = ended || name[i] == '\0';
        if (ended)
            name[i] = '\0';
    }
}

// True when the four-letter name of cut is the first four letters of the
// five-letter name of whole, all else of the two keys being equal.
bool is_cut_name_of(const uint8_t *cut, const uint8_t *whole)
{
    return cut[STATION_FIFTH_CHAR - 1] != '\0' && cut[STATION_FIFTH_CHAR] == '\0' &&
           whole[STATION_FIFTH_CHAR] != '\0' &&
           memcmp(cut, whole, STATION_FIFTH_CHAR) == 0 &&
           memcmp(cut + STATION_FIFTH_CHAR + 1, whole + STATION_FIFTH_CHAR + 1,
                  SUDS_STATID_SIZE - STATION_FIFTH_CHAR - 1) == 0;
}

// Files picked while station names were cut to four letters hold Features
// named ABCD for a trace of ABCDE. A record of such a name without a trace
// of its own hands its Features to the trace they were picked on, so that
// they are rewritten in place, not picked twice: the one trace whose name
// they cut, or among several the one that is last in the file, since that
// trace's pick was the one saved then. A phase the trace has under its whole
// name keeps that Feature.
void adopt_cut_name_features(PickTrace *traces, int16_t count)
{
    for (int16_t c = 0; c < count; ++c) {
        PickTrace *cut = &traces[c];
        if (cut->descrip_trace_position >= 0)
            continue;
        PickTrace *owner = nullptr;
        for (int16_t t = 0; t < count; ++t) {
            PickTrace *whole = &traces[t];
            if (whole->descrip_trace_position >= 0 && is_cut_name_of(cut->key, whole->key) &&
                (owner == nullptr ||
                 whole->descrip_trace_position > owner->descrip_trace_position))
                owner = whole;
        }
        if (owner == nullptr)
            continue;
        for (int16_t phase : {SUDS_PHASE_P, SUDS_PHASE_S, SUDS_PHASE_CODA_END}) {
            uint8_t *from_slot = nullptr, *to_slot = nullptr;
            int32_t *from_position = nullptr, *to_position = nullptr;
            feature_slot_of(cut, phase, &from_slot, &from_position);
            feature_slot_of(owner, phase, &to_slot, &to_position);
            if (*from_position < 0 || *to_position >= 0)
                continue;
            memcpy(to_slot, from_slot, FEATURE_BODY_SIZE);
            memcpy(to_slot + SUDS_FEATURE_STATION_ID, owner->key, SUDS_STATID_SIZE);
            *to_position = *from_position;
            init_feature_slot(from_slot);
            *from_position = -1;
        }
    }
}

}  // namespace

int16_t grow_pick_traces(PickTrace **traces, int16_t *count)
{
    if (*count == INT16_MAX) {
        console_printf("\nERROR: out of memory!\n");
        return 0;
    }
    size_t new_count = static_cast<size_t>(*count) + 1;
    void *grown = realloc(*traces, new_count * sizeof(PickTrace));
    if (grown == nullptr) {
        console_printf("\nERROR: out of memory!\n");
        return 0;
    }
    *traces = static_cast<PickTrace *>(grown);
    PickTrace *trace = &(*traces)[*count];
    memset(trace, 0, sizeof *trace);
    trace->station_comp_position = -1;
    trace->instrument_position = -1;
    trace->p_feature_position = -1;
    trace->s_feature_position = -1;
    trace->coda_feature_position = -1;
    trace->descrip_trace_position = -1;
    trace->begin_time = SUDS_UNSET_TIME;
    init_feature_slot(trace->p_slot);
    init_feature_slot(trace->s_slot);
    init_feature_slot(trace->coda_slot);
    (*count)++;
    return 1;
}

PickTrace *find_or_add_pick_trace(PickTrace **traces, int16_t *count)
{
    const uint8_t *key = struct_buffer.body;
    for (int16_t i = 0; i < *count; ++i) {
        if (memcmp((*traces)[i].key, key, SUDS_STATID_SIZE) == 0)
            return &(*traces)[i];
    }
    if (!grow_pick_traces(traces, count))
        return nullptr;
    PickTrace *trace = &(*traces)[*count - 1];
    memcpy(trace->key, key, SUDS_STATID_SIZE);
    return trace;
}

int compare_trace_begin(const void *first, const void *second)
{
    // A begin time that is not a number sorts first, so the order stays a
    // total one whatever the file holds.
    double a = static_cast<const PickTrace *>(first)->begin_time;
    double b = static_cast<const PickTrace *>(second)->begin_time;
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(b) - std::isnan(a);
    if (a < b)
        return -1;
    if (a > b)
        return 1;
    return 0;
}

int16_t index_input_file(PickTrace **traces)
{
    console_printf("Indexing input file: %s\n\n", picker_settings.input_path);
    *traces = nullptr;
    int16_t count = 0;
    for (;;) {
        int16_t status = suds_read_struct(input_fd, &struct_buffer);
        if (status == -1)
            break;
        if (status == 0) {
            console_printf("\n%s\n", suds_error_text());
            return 0;
        }
        if (!is_gathered_type(struct_buffer.type))
            continue;
        int32_t position = suds_struct_position(input_fd);
        normalise_station_name(struct_buffer.body);
        PickTrace *trace = find_or_add_pick_trace(traces, &count);
        if (trace == nullptr)
            return 0;
        gather_structure(trace, position);
    }
    adopt_cut_name_features(*traces, count);
    // Stable, so traces that begin together keep the order of the file.
    std::stable_sort(*traces, *traces + count, [](const PickTrace &a, const PickTrace &b) {
        return compare_trace_begin(&a, &b) < 0;
    });
    return count;
}
