// The display run. Batch: the event list, one poll, one plot file for the
// hardcopy command (a hardcopy not made, or an event directory that could
// not be read, fails the run). Interactive: the screen map and a loop of
// about 100 ms that redraws the clock each second, purges on its timer,
// polls the event directory and answers the keys H, P and ESC. Timers run on
// the monotonic clock. Each redraw of the events or of the clock takes back
// its earlier picture from the plotting library's display list, so the list
// holds one picture of the map however long the run; the picture is also
// rebuilt from scratch at least hourly.
#include "display_run.h"
#include "event_intake.h"
#include "event_list.h"
#include "event_symbols.h"
#include "map_layers.h"

#include "console_printf.h"
#include "vexil.h"
#include "wall_clock.h"

#include <cmath>
#include <csignal>

constexpr int64_t CLOCK_PERIOD_MS = 1000;
constexpr int64_t REBUILD_PERIOD_MS = 3600 * 1000;
// A longer PURGE_INTERVAL (about 30 years) is taken as this, so that its
// milliseconds fit the clock's integers.
constexpr double PURGE_PERIOD_MAX_MS = 1e12;
constexpr int16_t KEY_ESC = 27;

static volatile sig_atomic_t stop_requested = 0;

static void request_stop(int)
{
    stop_requested = 1;
}

// SIGINT, SIGTERM and SIGHUP end the loop as ESC does, so the database is
// saved on the way out.
static void catch_stop_signals(void)
{
    struct sigaction action = {};
    action.sa_handler = request_stop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

// Purges old events; the database follows when any went.
static bool purge_events(void)
{
    if (!purge_old_events())
        return false;
    checkpoint_event_database();
    return true;
}

// Where the events (with the latest-event box) and the clock begin in the
// screen plot's display list; the clock comes last, so that it can be
// redrawn alone.
static int32_t events_mark = 0;
static int32_t clock_mark = 0;

static void draw_events_and_boxes(void)
{
    plot_events();
    draw_system_time();
    draw_latest_event();
}

// The clock of the screen map, in place of the one drawn before.
static void redraw_clock(void)
{
    vexil_display_rewind(clock_mark);
    draw_system_time();
}

// The events, the latest-event box and the clock of the screen map, in place
// of those drawn before.
static void redraw_events(void)
{
    vexil_display_rewind(events_mark);
    plot_events();
    draw_latest_event();
    clock_mark = vexil_display_mark();
    draw_system_time();
}

static bool run_batch(void)
{
    if (!create_event_list())
        return false;
    const int16_t scanned = scan_event_directory();
    if (scanned == SCAN_FAILED)
        return false;
    console_printf("\nGenerating base map...");
    if (!build_base_map(VEXIL_MODE_FILE))
        return false;
    console_printf("\nPlotting events...\n");
    draw_events_and_boxes();
    end_map_plot();
    // The library has reported why the hardcopy could not be made; an event
    // directory that could not be read has been reported by the scan.
    return vexil_plot_outcome() == 1 && scanned != SCAN_NO_DIRECTORY;
}

// Draws the whole screen map, in a new screen plot or over the open one,
// and shows it. Returns false when the base map could not be built.
static bool draw_screen_map(void)
{
    if (!build_base_map(VEXIL_MODE_SCREEN))
        return false;
    events_mark = vexil_display_mark();
    redraw_events();
    vexil_refresh();
    return true;
}

// Draws the screen map again from an empty display list.
static bool rebuild_map(void)
{
    vexil_clear();
    return draw_screen_map();
}

// H: the map into a plot file for the hardcopy command, then a new screen.
static bool make_hardcopy(void)
{
    end_map_plot();
    console_printf("\nGenerating Hardcopy...\n");
    fflush(stdout);
    if (!build_base_map(VEXIL_MODE_FILE))
        return false;
    draw_events_and_boxes();
    end_map_plot();
    return draw_screen_map();
}

static bool run_interactive(void)
{
    catch_stop_signals();
    if (!build_base_map(VEXIL_MODE_SCREEN))
        return false;
    events_mark = vexil_display_mark();
    if (!create_event_list())
        return false;
    if (scan_event_directory() == SCAN_FAILED)
        return false;
    redraw_events();

    const bool purge_on_timer = map_settings.purge_interval > 0.1;
    const int64_t purge_period_ms =
        static_cast<int64_t>(std::fmin(map_settings.purge_interval * 1000.0, PURGE_PERIOD_MAX_MS));
    int64_t now = platform_monotonic_ms();
    int64_t last_clock = now;
    int64_t next_purge = now + purge_period_ms;
    int64_t next_rebuild = now + REBUILD_PERIOD_MS;
    while (!stop_requested) {
        now = platform_monotonic_ms();
        if (now >= last_clock + CLOCK_PERIOD_MS) {
            redraw_clock();
            vexil_refresh();
            last_clock = now;
        }
        bool rebuild = now >= next_rebuild;
        if (purge_on_timer && now >= next_purge) {
            next_purge = now + purge_period_ms;
            rebuild = purge_events() || rebuild;
        }
        if (rebuild) {
            if (!rebuild_map())
                return false;
            next_rebuild = now + REBUILD_PERIOD_MS;
        }
        if (scan_event_directory() == SCAN_NEW_EVENTS) {
            redraw_events();
            vexil_refresh();
        }
        const int16_t key = vexil_wait_event(0);
        if (key == KEY_ESC || key == VEXIL_EVENT_CLOSED)
            break;
        if (key == 'H' || key == 'h') {
            if (!make_hardcopy())
                return false;
            next_rebuild = platform_monotonic_ms() + REBUILD_PERIOD_MS;
        } else if ((key == 'P' || key == 'p') && purge_events()) {
            if (!rebuild_map())
                return false;
            next_rebuild = platform_monotonic_ms() + REBUILD_PERIOD_MS;
        }
    }
    end_map_plot();
    // A map whose window could not be opened was never shown; the library
    // has said why.
    return vexil_plot_outcome() == 1;
}

bool run_map_display(void)
{
    const bool ran = map_settings.batch_mode ? run_batch() : run_interactive();
    // The last save, whatever the run's end: one that fails fails the run.
    const bool saved = finish_event_database();
    return ran && saved;
}
