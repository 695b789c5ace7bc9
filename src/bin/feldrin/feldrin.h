// FELDRIN's records and steps: one JoinStation per channel, the catalog of
// the channels the traces name, the session that holds them with the two
// inputs, and the routines that analyse the inputs, write the joined output
// and report.
#pragma once

#include <cstdint>
#include <cstdio>

#include "paths.h"
#include "suds.h"
#include "timeutil.h"

// Structures kept per station and file, and global structures of file 1.
inline constexpr int32_t JOIN_MAX_STRUCTS = 512;

// Most station records of one run: their count is a 16-bit number.
inline constexpr int16_t JOIN_MAX_STATIONS = INT16_MAX;

// Position of a trace record that holds no trace.
inline constexpr int32_t JOIN_NO_TRACE = -2147483641;

// A station's DescripTrace in one input.
struct JoinTrace {
    int32_t position;  // tag position, JOIN_NO_TRACE when none
    double start;      // initial sample time + time correction
    double end;        // start + samples / (samples per second + rate correction)
    int32_t samples;   // number of samples
    int32_t data_length;  // bytes of its data block
    float rate;        // samples per second + rate correction
    char data_type;    // sample letter
};

// Everything found for one channel: a StationIdentifier (compared as
// join_keys_equal does) and the LongStationIdentifier of its trace, which
// tells apart channels that share a StationIdentifier.
struct JoinStation {
    uint8_t key[SUDS_STATID_SIZE];
    uint8_t long_id[SUDS_LONGSTATID_SIZE];  // its trace's; empty when none is set
                                            // or the station has no trace
    bool shares_key;   // another channel's trace has the same key
    int32_t file1_count;
    int32_t file1_positions[JOIN_MAX_STRUCTS];
    int32_t file2_count;
    int32_t file2_positions[JOIN_MAX_STRUCTS];
    JoinTrace trace1;
    JoinTrace trace2;
};

// A channel that some trace names, or a long identifier that a file-1
// StationComp carries, noted by the first pass over both inputs.
struct JoinChannel {
    uint8_t key[SUDS_STATID_SIZE];
    uint8_t long_id[SUDS_LONGSTATID_SIZE];
    bool has_trace;    // a DescripTrace of either file names it
    bool has_comp;     // a StationComp of file 1 carries its long identifier
};

struct JoinSession {
    JoinChannel *channels;     // the catalog, in order of first occurrence
    int32_t channel_count;
    JoinStation *stations;
    JoinStation *current;      // the record last found or added
    int16_t station_count;
    int16_t input1;            // SUDS descriptors
    int16_t input2;
    char input1_path[PLATFORM_PATH_MAX];
    char input2_path[PLATFORM_PATH_MAX];
    int32_t global_count;      // file-1 structures of no station
    int32_t global_positions[JOIN_MAX_STRUCTS];
    int64_t listed_bytes;      // what the listed structures take in the output
};

// The output descriptor, its path and the padding window (/W).
extern int16_t join_output;
extern char join_output_path[PLATFORM_PATH_MAX];
extern double join_padding_window;

// The log, nullptr when it could not be created.
extern FILE *join_log;

// Reports to the log (when open), then to standard error.
void join_log_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Reads both inputs and fills the station records and the global list.
// Returns true, or false after reporting the failure.
bool analyze_join_inputs(JoinSession *session);

// True when the StationIdentifiers at a and b have the same network,
// component and instrument type bytes and the same station name, read up
// to its NUL but never beyond its five characters, trailing blanks left out.
bool join_keys_equal(const uint8_t *a, const uint8_t *b);

// Reads both inputs from their start into the session's channel catalog.
// Stops quietly at a read failure (the analysis meets and reports it).
// Returns false after reporting when memory runs out or an input cannot be
// rewound.
bool catalog_join_channels(JoinSession *session);

// The long identifier of the channel that a station structure of type with
// StationIdentifier key and body belongs to: its own long identifier when a
// trace names that channel, else the first channel of its key that has no
// StationComp of its own, else the first channel of its key; an empty one
// when no trace has that key. The result lives in the catalog or in a
// static buffer.
const uint8_t *join_channel_of(int16_t type, const uint8_t *body, const JoinSession *session);

// True when the catalog holds traces of more than one channel with key.
bool join_key_is_shared(const uint8_t *key, const JoinSession *session);

// Room for a suffix of join_long_id_suffix, its NUL included.
inline constexpr int32_t JOIN_SUFFIX_SIZE = STATION_ID_TEXT_SIZE + 3;

// " (text form of long_id)" when long_id is set, else "". The text lives in
// a static buffer.
const char *join_long_id_suffix(const uint8_t *long_id);

// join_long_id_suffix of the station's long identifier when another channel
// shares its key (so that reports tell the two apart), else "".
const char *join_channel_suffix(const JoinStation *station);

// Makes the record of the channel with key and long_id current, adding one
// at the end when none matches. Returns false after reporting when memory
// runs out or the station limit is reached while input file_number is read.
bool find_or_add_join_station(const uint8_t *key, const uint8_t *long_id, int file_number,
                              JoinSession *session);

// Appends one record with no traces and makes it current. Returns false
// when memory runs out or the station limit is reached (the array is then
// unchanged).
bool grow_join_stations(JoinSession *session);

// Writes the file-1 global structures, then each station's structures and
// trace, once the whole output is known to fit a SUDS file. Returns true, or
// false after reporting the failure.
bool write_joined_output(JoinSession *session);

// Bytes that the station's trace takes in the output: joined, copied alone,
// or nothing (no trace, or one that cannot be joined and ends the run).
int64_t joined_trace_bytes(const JoinStation *station);

// Writes the current station's traces: joined when the second follows the
// first closely enough, else the first alone. Returns false after reporting.
bool join_traces(JoinSession *session);

// Copies the current station's one trace (trace 1 when it has one, else
// trace 2) unchanged, using piece (JOIN_PIECE bytes). Returns false after
// reporting.
bool copy_single_trace(JoinSession *session, uint8_t *piece);

// Copies the DescripTrace at position of input fd and its data block
// unchanged, after the "Copying" report. Returns false after reporting.
bool copy_trace_unchanged(int16_t fd, int32_t position, const JoinStation *station,
                          uint8_t *piece);

// Copies the structure at position of input fd, with its data block, to the
// output. Returns false after printing the failure to standard error.
bool copy_struct_with_data(int16_t fd, int32_t position);

// Copies nbytes from where fd stands to the output, piece by piece through
// piece (JOIN_PIECE bytes). Returns false after reporting.
bool copy_join_data(int16_t fd, int64_t nbytes, uint8_t *piece);

// Data blocks of traces move in pieces of this many bytes.
inline constexpr int32_t JOIN_PIECE = 32767;

// Prints the usage text and exits with code 1.
[[noreturn]] void joiner_usage(void);
