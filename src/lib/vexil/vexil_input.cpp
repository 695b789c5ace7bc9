// The waiting calls (vexil_wait_event, gcursor), which serve the window and
// read the event slot and the console, plus vexil_refresh, vexil_clear and
// get_extended_key. The library has no thread: the window lives only here.
#include "vexil.h"
#include "vexil_display_list.h"
#include "vexil_state.h"
#include "vexil_window.h"

#include "keys.h"

#include <cmath>
#include <cstdio>
#include <poll.h>
#include <time.h>

constexpr int IDLE_PASS_MS = 100;

// An extended key's second code times 256, as a 16-bit value.
static int16_t times_256(int code)
{
    return static_cast<int16_t>(static_cast<uint16_t>(code << 8));
}

// Reads one console key; a 0 key is followed by its second code.
static int16_t read_console_key(void)
{
    int key = platform_read_key();
    if (key == 0)
        return times_256(platform_read_key());
    return static_cast<int16_t>(key);
}

// Sleeps one idle pass, waking early when the window has news.
static void idle_pass(void)
{
    int fd = vexil_display_fd();
    if (fd >= 0) {
        struct pollfd watched = {fd, POLLIN, 0};
        poll(&watched, 1, IDLE_PASS_MS);
        return;
    }
    struct timespec pause = {0, IDLE_PASS_MS * 1000000L};
    nanosleep(&pause, nullptr);
}

// Takes the pending window event (0 when none) and empties the slot.
static int16_t take_event(void)
{
    int16_t code = static_cast<int16_t>(vexil_state.event_code);
    vexil_state.event_code = 0;
    return code;
}

int16_t vexil_wait_event(int16_t wait)
{
    if (vexil_state.plot_mode == 3)
        return 0;
    while (!vexil_window_closed) {
        vexil_pump_messages();
        if (vexil_state.event_code != 0)
            return take_event();
        if (platform_key_waiting())
            return read_console_key();
        idle_pass();
        if (wait == 0)
            return 1;
    }
    return 0;
}

// World coordinate of a client pixel offset along one axis.
static double world_of(double pixels, double scale, double minimum)
{
    if (scale == 0.0 || !std::isfinite(scale))
        return minimum;
    return pixels / scale + minimum;
}

int16_t gcursor(float *x, float *y)
{
    VexilState &s = vexil_state;
    if (s.plot_mode == 3)
        return 0;
    while (!vexil_window_closed) {
        vexil_pump_messages();
        if (s.event_code == 1 || s.event_code == 2) {
            double world_x, world_y;
            if (vexil_rotated_display()) {
                world_x = world_of(s.event_y, s.scale_x, s.xmin);
                world_y = world_of(s.event_x, s.scale_y, s.ymin);
            } else {
                world_x = world_of(s.event_x, s.scale_x, s.xmin);
                world_y = world_of(s.max_y - s.event_y, s.scale_y, s.ymin);
            }
            if (x != nullptr)
                *x = vexil_to_float(world_x);
            if (y != nullptr)
                *y = vexil_to_float(world_y);
            return take_event();
        }
        if (s.event_code != 0)
            return take_event();
        if (platform_key_waiting())
            return read_console_key();
        idle_pass();
    }
    return 0;
}

void vexil_refresh(void)
{
    vexil_repaint_now();
}

void vexil_clear(void)
{
    if (!vexil_display_list_create())
        printf("ERROR: Not enough memory!\n");
}

int16_t get_extended_key(void)
{
    return read_console_key();
}
