// The run of the map display: one hardcopy in batch mode, or the display
// loop with its clock, purge timer, directory poll and keys.
#pragma once

// Runs the batch hardcopy (map_settings.batch_mode) or the interactive loop
// until ESC, the closed window or SIGINT/SIGTERM/SIGHUP, then saves the
// event database a last time. Returns false on a failure that ends the
// program, a failed last save included (its message printed).
bool run_map_display(void);
