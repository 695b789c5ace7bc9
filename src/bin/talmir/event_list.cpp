// The event list in memory: a head block and an end sentinel around the
// records, newest first; insertion keeps equal times in arrival order.
// The database file is read and written in event_database.cpp.
#include "event_list.h"
#include "map_settings.h"

#include "console_printf.h"

#include <cmath>
#include <cstdlib>

static EventRecord *list_head = nullptr;
static EventRecord *list_end = nullptr;

static EventRecord *new_node(void)
{
    return static_cast<EventRecord *>(calloc(1, sizeof(EventRecord)));
}

static void report_out_of_memory(void)
{
    end_map_plot();
    console_printf("ERROR: Out of memory.\n");
}

bool create_event_list(void)
{
    if (list_head != nullptr)
        free_event_list();
    list_head = new_node();
    list_end = new_node();
    if (list_head == nullptr || list_end == nullptr) {
        free(list_head);
        free(list_end);
        list_head = list_end = nullptr;
        report_out_of_memory();
        return false;
    }
    list_head->next = list_end;
    list_end->next = list_end;
    static bool exit_handlers_registered = false;
    if (!exit_handlers_registered) {
        // Run in reverse: the database is saved before the list goes.
        atexit(free_event_list);
        atexit(save_event_database);
        exit_handlers_registered = true;
    }
    return load_event_database();
}

bool insert_event(const EventRecord *record)
{
    if (list_head == nullptr)
        return false;
    EventRecord *current = list_head;
    while (current->next != list_end && current->next->origin_time >= record->origin_time)
        current = current->next;
    EventRecord *node = new_node();
    if (node == nullptr) {
        report_out_of_memory();
        return false;
    }
    node->origin_time = record->origin_time;
    node->latitude = record->latitude;
    node->longitude = record->longitude;
    node->depth = record->depth;
    node->magnitude = record->magnitude;
    node->next = current->next;
    current->next = node;
    return true;
}

// Releases the records from node on up to the sentinel.
static void free_records_from(EventRecord *node)
{
    while (node != list_end) {
        EventRecord *next = node->next;
        free(node);
        node = next;
    }
}

bool purge_old_events(void)
{
    if (list_head == nullptr || list_head->next == list_end)
        return false;
    double limit = list_head->next->origin_time - map_settings.oldest_event;
    EventRecord *kept = list_head;
    while (kept->next != list_end && kept->next->origin_time >= limit)
        kept = kept->next;
    if (kept->next == list_end)
        return false;
    EventRecord *dropped = kept->next;
    kept->next = list_end;
    free_records_from(dropped);
    return true;
}

bool first_event(EventRecord *out)
{
    if (list_head == nullptr || list_head->next == list_end)
        return false;
    *out = *list_head->next;
    return true;
}

bool next_event(EventRecord *cursor)
{
    if (cursor->next == nullptr || cursor->next == list_end)
        return false;
    *cursor = *cursor->next;
    return true;
}

bool event_values_valid(const EventRecord *record)
{
    return std::isfinite(record->origin_time) && std::fabs(record->latitude) <= 90.0 &&
           std::fabs(record->longitude) <= 360.0 && std::isfinite(record->depth) &&
           std::isfinite(record->magnitude);
}

void free_event_list(void)
{
    if (list_head == nullptr)
        return;
    free_records_from(list_head->next);
    free(list_head);
    free(list_end);
    list_head = list_end = nullptr;
    release_event_database();
}
