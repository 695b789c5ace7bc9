// WENDRO's conversion: plot metafile records read one by one and turned into
// polylines of a Windows metafile in a 30000 x 24000 logical space.
#pragma once
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <string>

struct VxgRecordBuffer {
    int16_t tag;
    float values[4];   // x, y of pen records; xmin, ymin, xmax, ymax of windows
    int16_t value;     // colour or line type
};

// Set by the interrupt and termination handlers; the conversion stops at the
// next record and the metafile is finished with what was converted.
extern volatile sig_atomic_t interrupted;

// Converts input_name into output_name with the given pen width. Returns 1
// on success, 0 when a file could not be opened, a write failed, or a record
// could not be read (the input ended before its end record, also an empty
// one) or was not recognised (the message has been printed; in the last two
// cases the metafile is finished with what came before, unless it was the
// first record: then the output is neither created nor changed).
int wmf_convert_file(const std::string &input_name, const std::string &output_name,
                     uint8_t pen_width);

// Reads one record. Returns 1 when a record was read; 0 at the end record;
// -1 after a read error, at the end of the file (the end record missing or a
// record cut) or at an unrecognised tag (all reported).
int read_vxg_record(VxgRecordBuffer *record, FILE *input);

// A plot point in logical units before truncation: x from the left edge,
// rise up from the bottom; the point written is X = trunc(x) and Y = 24000 -
// trunc(rise), truncated toward zero.
struct LogicalPoint {
    double x, rise;
};

// The window and the mapping of plot points to logical units (a coordinate
// without a place, NaN or infinite, is put at the edge of the 16-bit range).
void wmf_set_plot_window(double xmin, double ymin, double xmax, double ymax);
LogicalPoint wmf_map_point(double x, double y);
