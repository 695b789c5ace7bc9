// TALMIR's display run with its timers sped up, for the test that simulates
// a day in seconds: usage "talmir_fast_clock FACTOR" in the folder of
// talmir.ini, whose database talmir.evn is used. The monotonic clock runs
// FACTOR times as fast, so the clock, purge and rebuild timers all come that
// much sooner; the loop, intake and plotting are TALMIR's own.
#include "display_run.h"
#include "map_settings.h"

#include "vexil.h"
#include "wall_clock.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    const double factor = argc == 2 ? strtod(argv[1], nullptr) : 0.0;
    if (!platform_scale_monotonic_clock(factor)) {
        fprintf(stderr, "usage: talmir_fast_clock FACTOR (a positive number)\n");
        return 2;
    }
    set_default_map_settings();
    if (!read_map_ini("talmir.ini") || !set_map_path(map_settings.event_database, "talmir.evn") ||
        !check_map_settings() || vexil_init("talmir.ini") == 0)
        return 1;
    vexil_set_title("Talmir");
    const bool ran = run_map_display();
    fflush(stdout);
    return ran ? 0 : 1;
}
