// Vexil, the suite's plotting library: pen-plotter drawing calls in world
// coordinates, stroke-font text, a plot window with mouse and key input, and
// the plot metafile (VXG) with its plot queue and hardcopy command. All state
// is module-level; one plot at a time, one thread. This is the whole public
// interface that the drawing programs use.
#pragma once
#include <cstdint>

// Pen codes of vexil_plot. Negated move/draw codes also make the point
// reached the new origin of the world coordinates.
enum : int16_t {
    VEXIL_DRAW = 2,
    VEXIL_MOVE = 3,
    VEXIL_DRAW_RELATIVE = 12,
    VEXIL_MOVE_RELATIVE = 13,
    VEXIL_END_PLOT = 999,
};

// Plot modes of vexil_begin; any other value makes vexil_begin ask the user.
enum : int16_t {
    VEXIL_MODE_SCREEN = 1,
    VEXIL_MODE_SCREEN_AND_FILE = 2,
    VEXIL_MODE_FILE = 3,
};

// Event codes of vexil_wait_event and gcursor besides characters and key
// codes times 256: 0 window closed (or plot mode 3), 1 and 2 mouse buttons.
enum : int16_t {
    VEXIL_EVENT_CLOSED = 0,
    VEXIL_EVENT_LEFT_BUTTON = 1,
    VEXIL_EVENT_RIGHT_BUTTON = 2,
};

// Resets the library and reads the [2.X_VEXIL] section of the INI file at
// ini_path (skipped when empty; a missing file warns and keeps the defaults).
// Returns 1, or 0 when the library was initialised already (nothing changes).
int16_t vexil_init(const char *ini_path);

// Begins a plot in plot mode 1, 2 or 3 (any other value asks the user), opens
// the temporary metafile (modes 2, 3) and the window (modes 1, 2). Returns 1,
// or 0 when not ready (no init, or a plot is open) or out of memory.
int16_t vexil_begin(int16_t mode);

// Moves or draws the pen: codes 3/2 absolute, 13/12 relative to the current
// point, negated codes also shift the origin, 999 (or -999) ends the plot
// (window closed; in modes 2 and 3 the metafile is queued or printed).
void vexil_plot(float x, float y, int16_t code);

// Selects the colour index (0-15; other values show white) for what follows.
void vexil_color(int16_t index);

// Selects line type 0-9 (clamped) for what follows.
void vexil_line_type(int16_t type);

// Sets the world window: x from xmin (left) to xmax (right), y from ymin
// (bottom) to ymax (top). vexil_begin resets it to 0, 0, 10, 8. A window with
// xmax == xmin or ymax == ymin, or a non-finite value, is ignored.
void vexil_window(float xmin, float ymin, float xmax, float ymax);

// Fills a rectangle in world coordinates with a colour index, on screen only
// (never in the metafile); the current point does not move.
void vexil_fill_rect(float x1, float y1, float x2, float y2, int16_t colour);

// How the last plot ended with pen code 999 fared: 1 when it needed no file
// (plot mode 1), or its metafile was completed and then printed (the
// HARDCOPY command ended with exit code 0), copied into the plot queue, or
// discarded at the save question; 0 when its window (plot modes 1 and 2)
// could not be opened, its metafile could not be opened, written or
// completed, the command did not start or ended with another exit code, or
// the copy into the queue failed. 1 before any plot ended.
int16_t vexil_plot_outcome(void);

// Chooses what a saved plot becomes: non-zero runs the HARDCOPY command on
// it, 0 copies it into the plot queue. Call after vexil_init.
void vexil_set_hardcopy(int16_t flag);

// Title of the next plot window (at most 127 characters kept). Call after
// vexil_init.
void vexil_set_title(const char *title);

// Client-area width - 1 and height - 1 of the last measured window, in
// pixels (0 before any window was opened).
int16_t vexil_max_x(void);
int16_t vexil_max_y(void);

// Device constants: 16 colours, video mode 18.
int16_t vexil_color_count(void);
int16_t vexil_video_mode(void);

// RGB value (0x00BBGGRR) of a colour index; outside 1-15 white.
uint32_t vexil_color_ref(int16_t index);

// Serves the window and waits for one event: a mouse button (1 left, 2
// right), a character, a key code times 256, or a console key (an extended
// console key as its second code times 256). Returns 0 at once when the
// window is closed or in plot mode 3; with wait 0 returns 1 after one idle
// pass of about 100 ms.
int16_t vexil_wait_event(int16_t wait);

// As vexil_wait_event with wait 1; for a mouse button also stores the world
// position of the click in *x and *y (left unchanged for other events).
int16_t gcursor(float *x, float *y);

// Repaints the plot window from the display list before returning.
void vexil_refresh(void);

// Empties the display list (nothing is repainted).
void vexil_clear(void);

// A place in the display list: the end of what has been drawn so far (0
// when no list is kept). A program that redraws part of its picture takes a
// mark before drawing that part and rewinds to it before drawing it again,
// so the new drawing replaces the old one instead of piling up.
int32_t vexil_display_mark(void);

// Drops what was appended to the display list since mark, a mark taken
// since the list was created (vexil_begin, vexil_clear); what follows is
// drawn with the colour and line type now selected. Nothing is repainted.
void vexil_display_rewind(int32_t mark);

// Shows world x down and world y across the window from now on.
void vexil_set_rotated(void);

// Reads one console key without echo; an extended key (0 then a second code)
// is returned as its second code times 256.
int16_t get_extended_key(void);

// Draws n characters of text in the stroke font: (x, y) is the lower-left
// corner of the first cell (n > 0) or the centre of a box of |n| cells
// (n < 0); height is the cell size in world units, angle the baseline
// direction in degrees. The pen ends at (x, y). Acts only with a plot open.
void vexil_text(float x, float y, float height, const char *text, float angle, int32_t n);
