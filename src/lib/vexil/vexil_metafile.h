// The plot metafile (VXG) as the library writes it: the record tags, the
// temporary file of each plot, the record writes of vexil_plot, and the end
// of a saved or discarded plot (plot queue or hardcopy command).
#pragma once
#include <cstdint>

enum VxgTag : int16_t {
    VXG_TAG_DRAW = 2,
    VXG_TAG_MOVE = 3,
    VXG_TAG_DRAW_RELATIVE = 12,
    VXG_TAG_MOVE_RELATIVE = 13,
    VXG_TAG_WINDOW = 32000,
    VXG_TAG_COLOUR = 32001,
    VXG_TAG_LINE_TYPE = 32002,
    VXG_TAG_END = -32767,
};

// Names the temporary metafile into vexil_state.temp_path: TEMPDIR (filled
// from TMP or TMPDIR when empty) joined with TEMP$<process id>.VXG, or with
// TEMP$<process id>_<attempt>.VXG for an attempt from 1 on, or the name
// alone. Returns 0, or -1 when the path does not fit (temp_path then holds
// the name alone).
int16_t vexil_make_temp_name(int32_t attempt);

// Names and creates a new temporary metafile for binary writing; a name that
// exists already (a plot kept after a failed command, another program's
// file, a link) is never opened: the next attempt's name is tried. Returns
// 0, or -1 after "Cannot open temporary file" on the standard error stream.
int16_t vexil_open_temp_file(void);

// Writes the pending window, colour and line-type records (plot modes 2 and
// 3) and clears the three pending flags (every mode). Returns true when the
// colour or the line type was pending (a pen change for the display list).
bool vexil_write_pending(void);

// Writes one pen record (code as passed, x and y as passed) in plot modes 2
// and 3. A failed write discards the cut metafile (vexil_discard_cut_metafile)
// and lowers the plot to mode 1.
void vexil_write_plot_record(int16_t code, float x, float y);

// After a failed write or close of the temporary metafile: closes it if it
// is still open, prints "Unable to write temporary file" with its path and
// the system's text for reason (an errno value) on the standard error
// stream, and removes the cut file.
void vexil_discard_cut_metafile(int reason);

// Ends a plot of mode 2 or 3: end record, close, then with save 1 the
// hardcopy command or the copy into the plot queue, then the temporary file
// is deleted. Returns 0, or -1 when the file could not be completed (it is
// then reported and removed), the command could not start or ended with a
// non-zero exit code (the file stays, the second case names it), or the
// copy (the file stays) or the deletion failed. Sets the plot outcome to 1
// once the plot is printed, queued or discarded, to 0 when the command
// ended with a non-zero exit code; leaves it as it was otherwise.
int16_t vexil_finish_file(int16_t save);

// Chooses the next free queue name into vexil_state.queue_path and the
// queue number, and sums the sizes of the queued plots into the queue total.
// Returns 0, or -1 when the queue path does not fit.
int16_t vexil_next_queue_name(void);
