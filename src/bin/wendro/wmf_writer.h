// The 16-bit Windows metafile as WENDRO writes it: the 18-byte header, the
// set-up and closing records, and POLYLINE records of at most 32767 points.
#pragma once
#include <cstdint>
#include <cstdio>

struct WmfWriter {
    uint32_t total_bytes;       // bytes of the metafile so far, header included
    uint16_t object_count;      // pens created
    uint32_t max_record_words;  // size of the largest record, in 16-bit words
    bool polyline_open;
    uint16_t point_count;       // points in the open POLYLINE
};

extern WmfWriter wmf_writer;

// Puts the writer at its start values and sets the pen width and the output
// name that write-error messages carry.
void wmf_start_writer(uint8_t pen_width, const char *output_name);

// Each returns 1 on success, 0 after printing the write or seek error.
int wmf_write_header(FILE *output);     // rewinds and writes the 18 header bytes
int wmf_write_prologue(FILE *output);   // map mode, window, first pen selected
int wmf_write_epilogue(FILE *output);   // second pen, first deleted, end record

// Polylines. The open one is kept in memory and written whole when it is
// completed, so its size is final when it reaches the file.
int wmf_begin_polyline(FILE *output);                   // completes any open one first
int wmf_add_point(int16_t x, int16_t y, FILE *output);  // splits at 32767 points
int wmf_end_polyline(FILE *output);                     // nothing when none is open
