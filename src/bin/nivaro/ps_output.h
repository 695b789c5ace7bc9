// NIVARO's device part: one plot metafile as a one-page PostScript program,
// the 10 x 8 inch plot turned to landscape on a US Letter page.
#pragma once
#include <cstdint>

// Writes the prolog, every record and the epilogue. Returns 0 after the end
// record; read errors, unknown tags and write errors end the program.
int ps_convert(void);

// Strokes any open path and sets the dash array of line type t (values above
// 7 already replaced by 7).
void ps_set_line_type(int line_type);

// Writes one pen record as a moveto or lineto in page inches.
void ps_plot_vector(float x, float y, int16_t tag);
