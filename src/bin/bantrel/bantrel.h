// BANTREL's program state and the routines its files share: main reads the
// arguments and names the output, phase_list.cpp runs the conversion,
// phase_index.cpp gathers the picks per station, phase_line.cpp writes one
// HYPO71 line.
#pragma once

#include <cstdint>
#include <cstdio>

#include "paths.h"
#include "suds.h"

inline constexpr const char BANTREL_VERSION[] = "2.90";

// Body bytes of a Feature, the size of each pick slot.
inline constexpr int32_t FEATURE_SIZE = 80;

// How the output file is named.
enum : int16_t {
    NAMING_DEFAULT = 0,      // the input with extension pha
    NAMING_GIVEN = 1,        // the second file argument
    NAMING_HEX_TIME = 2,     // /H: HHHHHHHH.STN of the earliest P arrival
    NAMING_MONTH_DAY = 3,    // /M: MMDDHHMM.STN of the earliest P arrival
};

// One station: its key and its last P, S and coda-end picks, each a whole
// Feature body; a slot never filled holds the Feature defaults (observed
// phase 0, codes '_', the unset time).
struct PhaseIndexEntry {
    uint8_t key[SUDS_STATID_SIZE];  // StationIdentifier, name upper-cased
    // The network and station parts of its picks' LongStationIdentifier
    // (component left empty); empty while no pick carried them.
    uint8_t long_station[SUDS_LONGSTATID_SIZE];
    uint8_t p_slot[FEATURE_SIZE];
    uint8_t s_slot[FEATURE_SIZE];
    uint8_t coda_slot[FEATURE_SIZE];
};

// Everything the conversion keeps between its steps.
struct BantrelState {
    char input_path[PLATFORM_PATH_MAX];   // full path; "" when not formed
    char output_path[PLATFORM_PATH_MAX];  // given, derived or made from a pick
    int16_t naming_mode;                  // NAMING_*
    int16_t input_fd;                     // SUDS descriptor of the input
    SudsStructBuffer image;               // the structure just read
    FILE *output;                         // the phase list
};

extern BantrelState bantrel;

// Writes the phase list of the input into bantrel.output_path (renamed
// first in naming modes 2 and 3). Returns true, or false after a printed
// failure (lines already written stay in the file).
bool write_phase_list(void);

// Prints "Indexing input file:" and gathers the picks of the open input per
// station into *entries (owned by the caller, freed with free). Without any
// Feature the first trace's start stands in for a P arrival. Returns the
// count, 0 with *entries none after a printed read or allocation failure.
int32_t build_phase_index(PhaseIndexEntry **entries);

// Returns the entry of the station that picks with StationIdentifier body
// (its name upper-cased by the caller) and LongStationIdentifier long_id belong to,
// appending one with body's key when there is none; returns none after an
// allocation failure (array freed). Station names are compared whole. A
// pick whose long identifier names a network or station belongs to the
// entry of the same name and the same network and station parts, or else
// to the name's only entry while that one has none (which takes them);
// any other pick belongs to the first entry of its name.
PhaseIndexEntry *phase_index_find_or_add(PhaseIndexEntry **entries, int32_t *count,
                                         const uint8_t *body, const uint8_t *long_id);

// Grows *entries by one entry with Feature defaults in its slots and
// increments *count. Returns true; on failure prints "out of memory",
// frees the array, sets *entries to none and returns false.
bool phase_index_grow(PhaseIndexEntry **entries, int32_t *count);

// Writes the phase line of entry to bantrel.output, or nothing when it has
// no P, S or coda duration to show. Returns true, or false after the
// write-error message.
bool write_phase_line(const PhaseIndexEntry *entry);
