// The event list in memory: a head block and an end sentinel around the
// records, newest first; insertion keeps equal times in arrival order. An
// ordered index beside the links finds each record's place in logarithmic
// time, so a database of any order loads in n log n. The purge measures age
// from the newest event that is not dated after the computer's clock.
// The database file is read and written in event_database.cpp.
#include "event_list.h"
#include "map_settings.h"

#include "console_printf.h"
#include "time_format.h"
#include "wall_clock.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <map>
#include <new>

static EventRecord *list_head = nullptr;
static EventRecord *list_end = nullptr;
// Every record by its origin time, newest first; a new record goes after
// those of equal time, as in the list.
using EventIndex = std::multimap<EpochTime, EventRecord *, std::greater<EpochTime>>;
static EventIndex event_index;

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
    EventRecord *node = new_node();
    EventIndex::iterator indexed;
    try {
        if (node != nullptr)
            indexed = event_index.insert({record->origin_time, node});
    } catch (const std::bad_alloc &) {
        free(node);
        node = nullptr;
    }
    if (node == nullptr) {
        report_out_of_memory();
        return false;
    }
    // Linked in after the record before it in the index, or first.
    EventRecord *current = indexed == event_index.begin() ? list_head : std::prev(indexed)->second;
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

// The computer's clock as an EpochTime. Printouts may give times in UTC or
// in local time, so the later of the two is taken: an event is after the
// clock only when it is after both.
static EpochTime clock_now(void)
{
    WallClockReading reading;
    platform_read_wall_clock(&reading);
    const EpochTime utc = static_cast<double>(reading.utc_seconds) + reading.milliseconds / 1000.0;
    return reading.gmt_offset_seconds > 0 ? utc + reading.gmt_offset_seconds : utc;
}

void warn_future_event(const EventRecord *record, const char *printout)
{
    if (record->origin_time > clock_now())
        console_printf("WARNING: Event dated after the clock (%s) in printout: %s\n",
                       format_time(record->origin_time, map_settings.date_format), printout);
}

bool purge_old_events(void)
{
    if (list_head == nullptr || list_head->next == list_end)
        return false;
    // A misdated event in the future must not make every real one old: the
    // age counts from the newest event not after the clock (with none such,
    // nothing is purged). Past data replayed keep their newest as now.
    const EventIndex::iterator newest_past = event_index.lower_bound(clock_now());
    if (newest_past == event_index.end())
        return false;
    double limit = newest_past->first - map_settings.oldest_event;
    // The first record older than the limit; those before it stay.
    const EventIndex::iterator first_dropped = event_index.upper_bound(limit);
    if (first_dropped == event_index.end())
        return false;
    EventRecord *kept = first_dropped == event_index.begin() ? list_head
                                                              : std::prev(first_dropped)->second;
    EventRecord *dropped = kept->next;
    kept->next = list_end;
    event_index.erase(first_dropped, event_index.end());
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
    event_index.clear();
    free_records_from(list_head->next);
    free(list_head);
    free(list_end);
    list_head = list_end = nullptr;
    release_event_database();
}
