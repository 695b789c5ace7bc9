// The trace index: one pass over the input file gathering StationComp,
// Instrument, Feature and DescripTrace structures into one record per
// channel, keyed on the StationIdentifier with the whole station name and on
// the long identifier, then sorted by the begin time of the trace. Records
// without a trace lend what they hold to the channels it belongs to.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "neskar.h"

namespace {

// Where an Instrument body holds its long station/component identifier.
constexpr int32_t INSTRUMENT_LONG_STATION_ID = 82;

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

// The long identifier that a gathered structure in struct_buffer names.
const uint8_t *structure_long_id(void)
{
    const uint8_t *body = struct_buffer.body;
    switch (struct_buffer.type) {
    case SudsType::StationComp:
        return body + SUDS_STATIONCOMP_LONG_STATION_ID;
    case SudsType::Instrument:
        return body + INSTRUMENT_LONG_STATION_ID;
    case SudsType::Feature:
        return body + SUDS_FEATURE_LONG_STATION_ID;
    default:
        return body + SUDS_DESCRIPTRACE_LONG_STATION_ID;
    }
}

// Stores what the structure in struct_buffer, found at position, tells the
// record; stored_id is the structure's StationIdentifier as the file holds
// it.
void gather_structure(PickTrace *trace, int32_t position, const uint8_t *stored_id)
{
    const uint8_t *body = struct_buffer.body;
    if (trace->first_position < 0)
        trace->first_position = position;
    switch (struct_buffer.type) {
    case SudsType::StationComp:
        trace->station_comp_position = position;
        break;
    case SudsType::Instrument:
        trace->instrument_position = position;
        break;
    case SudsType::DescripTrace:
        trace->descrip_trace_position = position;
        memcpy(trace->trace_id, stored_id, SUDS_STATID_SIZE);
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

// Sets every byte of the station name after its first NUL to NUL.
void clear_after_station_name_end(uint8_t *station_id)
{
    uint8_t *name = station_id + SUDS_STATID_STATION;
    size_t length = strnlen(reinterpret_cast<const char *>(name), SUDS_STATID_STATION_LENGTH);
    memset(name + length, 0, SUDS_STATID_STATION_LENGTH - length);
}

bool is_gathered_type(int16_t type)
{
    return type == SudsType::StationComp || type == SudsType::Instrument ||
           type == SudsType::Feature || type == SudsType::DescripTrace;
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

// Moves each Feature of from, a record without a trace, to the channel when
// the channel has no Feature of that phase, under the channel's station
// identifier. Returns true when one was moved.
bool hand_features_over(PickTrace *from, PickTrace *channel)
{
    bool moved = false;
    for (int16_t phase : {SUDS_PHASE_P, SUDS_PHASE_S, SUDS_PHASE_CODA_END}) {
        uint8_t *from_slot = nullptr, *to_slot = nullptr;
        int32_t *from_position = nullptr, *to_position = nullptr;
        feature_slot_of(from, phase, &from_slot, &from_position);
        feature_slot_of(channel, phase, &to_slot, &to_position);
        if (*from_position < 0 || *to_position >= 0)
            continue;
        memcpy(to_slot, from_slot, FEATURE_BODY_SIZE);
        memcpy(to_slot + SUDS_FEATURE_STATION_ID, channel->key, SUDS_STATID_SIZE);
        *to_position = *from_position;
        init_feature_slot(from_slot);
        *from_position = -1;
        moved = true;
    }
    return moved;
}

bool has_trace(const PickTrace *record)
{
    return record->descrip_trace_position >= 0;
}

bool same_short_key(const PickTrace *a, const PickTrace *b)
{
    return memcmp(a->key, b->key, SUDS_STATID_SIZE) == 0;
}

// True when the channel is the only record with a trace under its short key.
bool is_sole_channel_of_key(const PickTrace *traces, int16_t count, const PickTrace *channel)
{
    for (int16_t i = 0; i < count; ++i) {
        if (&traces[i] != channel && has_trace(&traces[i]) && same_short_key(&traces[i], channel))
            return false;
    }
    return true;
}

// A StationComp, Instrument or Feature whose long identifier names no
// channel of its short key sits in a record without a trace. Its StationComp
// and Instrument serve every channel of that key without one of their own
// (the later in the file of several). Its Features, when their long
// identifier is empty, are the channel's when the key has just one channel
// (a phase the channel has under its own identifier keeps that Feature);
// among several channels nobody can tell whose they are, so they are left
// alone. A channel so served is ordered as if the file named it where it
// first names that record.
void pair_with_channels(PickTrace *traces, int16_t count)
{
    for (int16_t c = 0; c < count; ++c) {
        PickTrace *channel = &traces[c];
        if (!has_trace(channel))
            continue;
        bool own_station_comp = channel->station_comp_position >= 0;
        bool own_instrument = channel->instrument_position >= 0;
        bool sole = is_sole_channel_of_key(traces, count, channel);
        for (int16_t r = 0; r < count; ++r) {
            PickTrace *lender = &traces[r];
            if (has_trace(lender) || !same_short_key(lender, channel))
                continue;
            bool served = false;
            if (!own_station_comp && lender->station_comp_position >= 0) {
                channel->station_comp_position =
                    std::max(channel->station_comp_position, lender->station_comp_position);
                served = true;
            }
            if (!own_instrument && lender->instrument_position >= 0) {
                channel->instrument_position =
                    std::max(channel->instrument_position, lender->instrument_position);
                served = true;
            }
            if (sole && !long_station_id_is_set(lender->long_id))
                served = hand_features_over(lender, channel) || served;
            if (served)
                channel->first_position = std::min(channel->first_position, lender->first_position);
        }
    }
}

// Files picked while station names were cut to four letters hold Features
// named ABCD for a trace of ABCDE, carrying that trace's long identifier (or
// none, when the trace had none). A record of such a name without a trace of
// its own hands its Features to the trace they were picked on, so that they
// are rewritten in place, not picked twice: the one trace whose name they
// cut and whose long identifier they name (any, when they name none), or
// among several the one that is last in the file, since that trace's pick
// was the one saved then. A Feature that names another channel, such as one
// of a real station ABCD, is left alone. A phase the trace has under its
// whole name keeps that Feature.
void adopt_cut_name_features(PickTrace *traces, int16_t count)
{
    for (int16_t c = 0; c < count; ++c) {
        PickTrace *cut = &traces[c];
        if (has_trace(cut))
            continue;
        bool names_channel = long_station_id_is_set(cut->long_id);
        PickTrace *owner = nullptr;
        for (int16_t t = 0; t < count; ++t) {
            PickTrace *whole = &traces[t];
            if (has_trace(whole) && is_cut_name_of(cut->key, whole->key) &&
                (!names_channel || long_station_ids_equal(cut->long_id, whole->long_id)) &&
                (owner == nullptr ||
                 whole->descrip_trace_position > owner->descrip_trace_position))
                owner = whole;
        }
        if (owner != nullptr)
            hand_features_over(cut, owner);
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
    trace->first_position = -1;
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
    const uint8_t *long_id = structure_long_id();
    for (int16_t i = 0; i < *count; ++i) {
        if (memcmp((*traces)[i].key, key, SUDS_STATID_SIZE) == 0 &&
            long_station_ids_equal((*traces)[i].long_id, long_id))
            return &(*traces)[i];
    }
    if (!grow_pick_traces(traces, count))
        return nullptr;
    PickTrace *trace = &(*traces)[*count - 1];
    memcpy(trace->key, key, SUDS_STATID_SIZE);
    memcpy(trace->long_id, long_id, SUDS_LONGSTATID_SIZE);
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
        // A pick keeps the name of its trace byte for byte up to the NUL
        // that ends it; what a writer left after that is dropped.
        uint8_t stored_id[SUDS_STATID_SIZE];
        memcpy(stored_id, struct_buffer.body, SUDS_STATID_SIZE);
        clear_after_station_name_end(stored_id);
        // What follows a name's end, trailing blanks too, is no part of it
        // when names are compared.
        clear_station_name_tail(struct_buffer.body);
        PickTrace *trace = find_or_add_pick_trace(traces, &count);
        if (trace == nullptr)
            return 0;
        gather_structure(trace, position, stored_id);
    }
    pair_with_channels(*traces, count);
    adopt_cut_name_features(*traces, count);
    // Traces that begin together keep the order in which the file first
    // names their channels.
    std::stable_sort(*traces, *traces + count, [](const PickTrace &a, const PickTrace &b) {
        int order = compare_trace_begin(&a, &b);
        return order < 0 || (order == 0 && a.first_position < b.first_position);
    });
    return count;
}
