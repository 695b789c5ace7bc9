// Services that the layers, the intake and the database share: opening a
// file with sharing denied and retries, creating the temporary file of a
// save, the wait between the attempts, and the end of the map plot before a
// failure is reported.
#include "map_geometry.h"
#include "map_settings.h"

#include "console_printf.h"
#include "sharing.h"
#include "tempfile.h"
#include "vexil.h"
#include "wall_clock.h"

#include <cstdio>
#include <ctime>
#include <sys/file.h>
#include <unistd.h>

constexpr int OPEN_ATTEMPTS = 5;
constexpr int32_t OPEN_RETRY_MS = 1000;

FILE *open_layer_file(const char *path, const char *)
{
    return platform_open_regular_exclusive(path);
}

FILE *create_save_file(const char *path, const char *)
{
    // The name is this run's while it holds the database: what is there was
    // left by a run that died, or put there. A link goes, not the file it
    // leads to; a directory stays, and the creation fails.
    unlink(path);
    FILE *fp = platform_create_temp_file(path);
    if (fp != nullptr && flock(fileno(fp), LOCK_EX | LOCK_NB) != 0) {
        fclose(fp);
        unlink(path);
        return nullptr;
    }
    return fp;
}

bool open_with_retry(const char *path, const char *mode, FILE **stream,
                     FILE *(*opener)(const char *path, const char *mode))
{
    for (int attempt = 0; attempt < OPEN_ATTEMPTS; attempt++) {
        FILE *fp = opener(path, mode);
        if (fp != nullptr) {
            *stream = fp;
            return true;
        }
        wait_ms(OPEN_RETRY_MS);
    }
    end_map_plot();
    console_printf("ERROR: Unable to open: %s\n", path);
    return false;
}

void wait_ms(int32_t milliseconds)
{
    // Sleeps in short slices rather than spinning: the display shares its
    // computer with the programs that write the printouts.
    int64_t end = platform_monotonic_ms() + milliseconds;
    for (int64_t now = platform_monotonic_ms(); now < end; now = platform_monotonic_ms()) {
        int64_t left = end - now;
        struct timespec pause = {0, static_cast<long>((left < 10 ? left : 10) * 1000000)};
        nanosleep(&pause, nullptr);
    }
}

void end_map_plot(void)
{
    if (!map_geometry.plot_open)
        return;
    map_geometry.plot_open = 0;
    vexil_plot(0.0f, 0.0f, VEXIL_END_PLOT);
}
