// VEXTEST's two jobs: drawing the fixed test sheet and the cursor loop that
// reports every event and marks clicked points.
#pragma once
#include <cstdint>

// Draws the test sheet into the open plot (world window 0, 0, 10, 8).
void draw_test_sheet(void);

// Runs plot passes (begin, sheet, cursor loop) until the user ends one with
// Escape or by closing the window. Returns the exit code: 0, or 1 when a
// plot could not begin or a pass's plot failed (vexil_plot_outcome 0: its
// window could not be opened, or its file could not be written, printed or
// queued).
int run_test_passes(void);
