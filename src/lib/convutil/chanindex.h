// The channel index of the converters that export one trace per channel: one
// pass over a SUDS file that records, per channel, where its last StationComp
// and last DescripTrace lie and the trace's timing; the reader that goes back
// to those positions, the bound on how many samples a trace's data block
// really holds, and the warning that names a channel.
//
// A channel is a StationIdentifier (station name compared whole and in upper
// case) together with its DescripTrace's LongStationIdentifier, so channels
// that share one short identifier are told apart by their long ones. A
// StationComp belongs to the channel of its short identifier whose trace has
// an equal long identifier; one whose long identifier matches no such trace
// belongs to every channel of its short identifier that has no StationComp
// of its own; when there is none, one with a long identifier is a channel by
// itself (without trace), one without is dropped. The StationComps of a
// short identifier without any trace make one channel without trace.
#pragma once

#include <cstdint>

#include "suds.h"
#include "time_calendar.h"

// One channel: its key and what the last StationComp and DescripTrace of that
// channel in the file said. Positions are tag offsets, -1 when not seen.
struct ChannelIndexEntry {
    uint8_t key[SUDS_STATID_SIZE];          // StationIdentifier body, name normalised
    uint8_t long_id[SUDS_LONGSTATID_SIZE];  // the trace's LongStationIdentifier,
                                            // the StationComp's for a channel without trace
    int32_t station_comp_position;   // -1 until a StationComp is seen
    int16_t channel;                 // StationComp channel; 0 until one is seen
    int32_t descrip_trace_position;  // -1 until a DescripTrace is seen
    EpochTime begin_time;            // initial sample time, no time correction
    int32_t samples;                 // number of samples as stored
    float rate;                      // samples per second
    char data_type;                  // sample letter, NUL until a trace is seen
    bool shares_key;                 // another channel has this key
};

// Indexes the file open as fd (mode 1, at its first structure), reading each
// structure into image. Sets *entries to none, prints "Indexing input file:"
// with input_path, then reads to the end; a DescripTrace that a later one of
// the same channel replaces is named in a WARNING. Returns the entry count,
// the array (owned by the caller, freed with free) in the order in which the
// channels' first structures occur; returns 0 with *entries none after a read
// failure (the library's text printed) or an allocation failure (its message
// printed). The file is left at its end.
int32_t chanindex_build(int16_t fd, SudsStructBuffer *image, const char *input_path,
                        ChannelIndexEntry **entries);

// Prints "WARNING: station <name> component <letter> <what> in: <input_path>"
// for the entry's key (the name as the index normalised it), with the long
// identifier's text in parentheses after the letter when it is set and
// another channel shares the key (the warning of a replaced trace, printed
// while indexing, shows it whenever it is set); any byte
// that is not printable is shown as '?'. Names a channel skipped, written
// incomplete or whose trace was replaced.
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
