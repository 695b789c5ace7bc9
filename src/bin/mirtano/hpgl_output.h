// MIRTANO's device part: one plot metafile as HPGL for pen plotters or, with
// /2, as HPGL/2 wrapped in PCL escapes for LaserJet printers.
#pragma once
#include <cstdint>

// Writes the start sequence, every record and the end sequence. Returns 0
// after the end record; read errors, unknown tags and write errors end the
// program.
int hpgl_convert(void);

// Selects the plotter line type (values above 7 already replaced by 7).
void hpgl_set_line_type(int line_type);

// Takes the pen of a colour: the colour modulo 8 with its sign.
void hpgl_select_pen(int colour);

// Writes one pen record as PU or PD in absolute plotter units.
void hpgl_plot_vector(float x, float y, int16_t tag);
