// The channel index of the converters that export one trace per channel: one
// pass over a SUDS file that records, per distinct StationIdentifier, where
// its last StationComp and last DescripTrace lie and the trace's timing; the
// reader that goes back to those positions, the bound on how many samples a
// trace's data block really holds, and the warning that names a channel.
#pragma once

#include <cstdint>

#include "suds.h"
#include "time_calendar.h"

// One channel: its key and what the last StationComp and DescripTrace of that
// key in the file said. Positions are tag offsets, -1 when not seen.
struct ChannelIndexEntry {
    uint8_t key[SUDS_STATID_SIZE];   // StationIdentifier body, name normalised
    int32_t station_comp_position;   // -1 until a StationComp is seen
    int16_t channel;                 // StationComp channel; 0 until one is seen
    int32_t descrip_trace_position;  // -1 until a DescripTrace is seen
    EpochTime begin_time;            // initial sample time, no time correction
    int32_t samples;                 // number of samples as stored
    float rate;                      // samples per second
    char data_type;                  // sample letter, NUL until a trace is seen
};

// Indexes the file open as fd (mode 1, at its first structure), reading each
// structure into image. Sets *entries to none, prints "Indexing input file:"
// with input_path, then reads to the end. Returns the entry count, the array
// (owned by the caller, freed with free) in first-occurrence order; returns 0
// with *entries none after a read failure (the library's text printed) or an
// allocation failure (its message printed). The file is left at its end.
int32_t chanindex_build(int16_t fd, SudsStructBuffer *image, const char *input_path,
                        ChannelIndexEntry **entries);

// Returns the entry whose key equals the first 12 bytes of body, appending a
// new one with that key when there is none; returns none (array freed, count
// unchanged) when growing failed.
ChannelIndexEntry *chanindex_find_or_add(ChannelIndexEntry **entries, int32_t *count,
                                         const uint8_t *body);

// Grows *entries by one entry set to the new-entry values and increments
// *count. Returns true; on an allocation failure prints "out of memory",
// frees the array, sets *entries to none, leaves *count and returns false.
bool chanindex_grow(ChannelIndexEntry **entries, int32_t *count);

// Prints "WARNING: station <name> component <letter> <what> in: <input_path>"
// for the entry's key (the name as the index normalised it, any byte that is
// not printable shown as '?'): a channel skipped or written incomplete.
void chanindex_warn_channel(const ChannelIndexEntry *entry, const char *what,
                            const char *input_path);

// Returns how many of the count entries have a DescripTrace; 0 means the file
// holds no trace a converter could export.
int32_t chanindex_trace_count(const ChannelIndexEntry *entries, int32_t count);

// Moves the file open as fd to position (an entry's StationComp or
// DescripTrace position) and reads the structure there into image. Returns
// true; false after printing the library's message, or "Unexpected end of
// file" with input_path when nothing is there (also at position -1), so a
// converter never goes on with a zeroed image.
bool chanindex_read_structure(int16_t fd, int32_t position, SudsStructBuffer *image,
                              const char *input_path);

// Returns the number of samples of bytes_per_sample bytes that a trace may
// read: samples when its data block of data_length bytes holds them all, the
// block's whole samples when the stored count is larger, 0 for a negative
// count. The last two print a WARNING naming input_path.
int32_t chanindex_trace_samples(int32_t samples, int32_t data_length, int32_t bytes_per_sample,
                                const char *input_path);
