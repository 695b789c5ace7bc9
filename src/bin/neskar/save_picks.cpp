// Saving the picks of the run: a pick whose station component already has a
// Feature of that phase rewrites it in place (only its own bytes, with the
// length the file stores); every other pick is appended after reopening the
// file in append mode. Features the run did not pick are never touched. A
// save that fails puts the file back as it was before the run.
#include <cstring>

#include "console_printf.h"
#include "neskar.h"

namespace {

// The two slots that the picker fills, in the order they are saved.
struct PickSlot {
    uint8_t *body;
    int32_t *position;
};

void pick_slots_of(PickTrace *trace, PickSlot slots[2])
{
    slots[0] = {trace->p_slot, &trace->p_feature_position};
    slots[1] = {trace->coda_slot, &trace->coda_feature_position};
}

bool slot_has_pick(const uint8_t *slot)
{
    return suds_load_int16(slot + SUDS_FEATURE_PHASE) != 0;
}

// Puts the slot's body under the station identifier of the record's trace
// as the file stores it, the record's long identifier and the run's time of
// pick into struct_buffer's body.
void fill_feature_body(const PickTrace *trace, const uint8_t *slot)
{
    memcpy(struct_buffer.body, slot, FEATURE_BODY_SIZE);
    memcpy(struct_buffer.body + SUDS_FEATURE_STATION_ID, trace->trace_id, SUDS_STATID_SIZE);
    memcpy(struct_buffer.body + SUDS_FEATURE_LONG_STATION_ID, trace->long_id,
           SUDS_LONGSTATID_SIZE);
    suds_store_int32(struct_buffer.body + SUDS_FEATURE_PICK_TIME, pick_timestamp);
}

// Rewrites the Feature at *slot.position with the slot's pick. Returns 1
// (also when the Feature is left alone: its position is then set to -1 so
// that the pick is appended instead), or 0 after a printed failure.
int16_t rewrite_feature(PickTrace *trace, PickSlot slot, SudsGuard *guard)
{
    int16_t status = suds_seek(input_fd, *slot.position);
    if (status == 1)
        status = suds_read_struct(input_fd, &struct_buffer);
    if (status == 0) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    if (status == -1 || struct_buffer.type != SudsType::Feature) {
        *slot.position = -1;
        return 1;
    }
    // The stream stands at the data block, right after the stored body.
    int32_t stored_length = suds_tell(input_fd) - *slot.position - SUDS_TAG_SIZE;
    if (stored_length != FEATURE_BODY_SIZE) {
        char name[STATION_ID_TEXT_SIZE];
        console_printf("\nWARNING: Feature of %s at %ld has length %ld, not %ld; left unchanged\n",
                       pick_trace_name(trace, name), static_cast<long>(*slot.position),
                       static_cast<long>(stored_length), static_cast<long>(FEATURE_BODY_SIZE));
        *slot.position = -1;
        return 1;
    }
    fill_feature_body(trace, slot.body);
    if (!suds_guard_keep(guard, *slot.position, SUDS_TAG_SIZE + FEATURE_BODY_SIZE) ||
        suds_update(input_fd, &struct_buffer) == 0) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    return 1;
}

// Appends the slot's pick as a new Feature. Returns 1, or 0 after a printed
// failure.
int16_t append_feature(PickTrace *trace, PickSlot slot)
{
    memset(&struct_buffer, 0, sizeof struct_buffer);
    struct_buffer.type = SudsType::Feature;
    struct_buffer.data_length = 0;
    fill_feature_body(trace, slot.body);
    if (!suds_write_struct(input_fd, &struct_buffer)) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    return 1;
}

// True when the run made a pick that is to be saved.
bool any_pick(int16_t count, PickTrace *traces)
{
    for (int16_t i = 0; i < count; ++i) {
        PickSlot slots[2];
        pick_slots_of(&traces[i], slots);
        for (const PickSlot &slot : slots)
            if (slot_has_pick(slot.body))
                return true;
    }
    return false;
}

// Rewrites the Features that exist, keeping their old bytes with the guard,
// then reopens the held file to append the others. Returns 1, or 0 after a
// printed failure, with input_fd 0 when the file is closed.
int16_t write_picks(int16_t count, PickTrace *traces, SudsGuard *guard)
{
    for (int16_t i = 0; i < count; ++i) {
        PickSlot slots[2];
        pick_slots_of(&traces[i], slots);
        for (const PickSlot &slot : slots) {
            if (*slot.position >= 0 && slot_has_pick(slot.body) &&
                !rewrite_feature(&traces[i], slot, guard))
                return 0;
        }
    }
    int16_t closed = suds_close(input_fd);
    input_fd = 0;
    if (!closed) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }

    input_fd = suds_guard_open(guard, SUDS_MODE_APPEND);
    if (input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    for (int16_t i = 0; i < count; ++i) {
        PickSlot slots[2];
        pick_slots_of(&traces[i], slots);
        for (const PickSlot &slot : slots) {
            if (*slot.position < 0 && slot_has_pick(slot.body) &&
                !append_feature(&traces[i], slot))
                return 0;
        }
    }
    closed = suds_close(input_fd);
    input_fd = 0;
    if (!closed) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    return 1;
}

}  // namespace

int16_t save_picks(int16_t count, PickTrace *traces, SudsGuard *guard)
{
    if (!any_pick(count, traces)) {
        if (!suds_close(input_fd)) {
            console_printf("\n%s\n", suds_error_text());
            return 0;
        }
        return 1;
    }
    // Picks appended after a fragment could never be read back.
    if (!suds_guard_check_whole(guard, input_fd)) {
        console_printf("\n%s\n", suds_error_text());
        suds_close(input_fd);
        return 0;
    }
    if (!write_picks(count, traces, guard)) {
        // Streams closed first, so nothing buffered lands after the put-back.
        if (input_fd != 0)
            suds_close(input_fd);
        if (!suds_guard_restore(guard))
            console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    return 1;
}
