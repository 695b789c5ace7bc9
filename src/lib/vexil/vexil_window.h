// The plot window as the rest of the library sees it: open, destroy, serve
// its pending messages and repaint. The X11 side lives behind these calls;
// the display is opened only when the first window opens.
#pragma once
#include <cstdint>

// Opens the plot window with the stored title, clears the window-closed flag
// and measures the client area. Returns 1, or 0 after "CreateWindow()
// failed:" and the reason (the window-closed flag is then set).
int vexil_open_window(void);

// Destroys the plot window if one is open (setting the window-closed flag).
void vexil_destroy_window(void);

// Takes and handles every message waiting for the plot window: repaints,
// input into the event slot, the window manager's close.
void vexil_pump_messages(void);

// Repaints the whole client area from the display list at once, without
// erasing the background.
void vexil_repaint_now(void);

// Prints "%s %s\n" with message and the system's text for the failure.
void vexil_report_system_error(const char *message, const char *system_text);

// Descriptor of the display connection for waiting on it, or -1 when no
// display is open.
int vexil_display_fd(void);
