// What is drawn over the base map: one circle per event, sized by legend
// class (the newest in its own colour), and the side panel with the key
// help, the clock, the newest event's data, the symbol key and the legend.
#pragma once

// Draws every event of the list, the newest last; nothing when it is empty.
void plot_events(void);

// The symbol diameter of the last legend class (in file order) whose
// threshold is not above value; 0.01 when none is.
float legend_symbol_size(float value);

// Draws the whole side panel, the clock box included.
void draw_side_panel(void);

// Clears the clock box and writes the current local time.
void draw_system_time(void);

// Clears the latest-event box and writes the newest event or "NO EVENTS".
void draw_latest_event(void);
