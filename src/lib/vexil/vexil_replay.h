// Replay of the display list into the plot window: the pen records become
// the drawing pen, runs of draws become polylines, fills solid rectangles.
#pragma once
#include <X11/Xlib.h>

// Draws the whole display list into window with the pen GC, mapping
// window-relative world coordinates to pixels with the current scales.
// Stops with "Unrecognized paint tag type" at an unknown record.
void vexil_paint_list(Display *display, Window window, GC pen);
