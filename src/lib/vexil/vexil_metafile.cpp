// Writing the plot metafile: the temporary file and the records that
// vexil_plot writes, each built at its byte offsets and written whole. A
// write that fails is reported, the cut file removed, and the plot goes on
// on screen only.
#include "vexil_metafile.h"
#include "vexil_display_list.h"
#include "vexil_state.h"

#include "tempfile.h"
#include "textio.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

// Names tried for one plot before giving up: the process's own name, then
// as many more as leftovers of this process id might hold.
constexpr int32_t MAXIMUM_TEMP_ATTEMPTS = 1000;
constexpr size_t TEMP_NAME_SIZE = 64;

int16_t vexil_make_temp_name(int32_t attempt)
{
    VexilState &s = vexil_state;
    // The process id keeps programs that plot at the same time with the
    // same TEMPDIR out of each other's files.
    char name[TEMP_NAME_SIZE];
    long process = static_cast<long>(getpid());
    if (attempt == 0)
        snprintf(name, sizeof name, "TEMP$%ld.VXG", process);
    else
        snprintf(name, sizeof name, "TEMP$%ld_%ld.VXG", process, static_cast<long>(attempt));
    // TMP (or TMPDIR) fills an empty TEMPDIR for the rest of the run.
    char directory[VEXIL_PATH_SIZE];
    if (platform_temp_dir(directory, sizeof directory, s.temp_dir) == 0) {
        snprintf(s.temp_dir, sizeof s.temp_dir, "%s", directory);
        if (platform_join_path(s.temp_path, sizeof s.temp_path, s.temp_dir, name) == 0)
            return 0;
    }
    snprintf(s.temp_path, sizeof s.temp_path, "%s", name);
    return -1;
}

int16_t vexil_open_temp_file(void)
{
    VexilState &s = vexil_state;
    for (int32_t attempt = 0; attempt < MAXIMUM_TEMP_ATTEMPTS; attempt++) {
        if (vexil_make_temp_name(attempt) != 0) {
            fprintf(stderr, "\nERROR: Cannot open temporary file: %s%s\n", s.temp_dir,
                    s.temp_path);
            return -1;
        }
        s.metafile = platform_create_temp_file(s.temp_path);
        if (s.metafile != nullptr)
            return 0;
        if (errno != EEXIST)
            break;
    }
    fprintf(stderr, "\nERROR: Cannot open temporary file: %s\n", s.temp_path);
    return -1;
}

void vexil_discard_cut_metafile(int reason)
{
    VexilState &s = vexil_state;
    if (s.metafile != nullptr)
        fclose(s.metafile);
    s.metafile = nullptr;
    fprintf(stderr, "\nERROR: Unable to write temporary file: %s: %s\n", s.temp_path,
            strerror(reason));
    // A file without its end record is of no use to any driver.
    remove(s.temp_path);
}

// Writes one whole record. On failure the file is reported and removed (a
// metafile that never opened has been reported already) and the plot
// carries on in plot mode 1.
static void write_record(const unsigned char *record, size_t size)
{
    VexilState &s = vexil_state;
    if (s.metafile != nullptr && platform_write(s.metafile, record, size) == 0)
        return;
    if (s.metafile != nullptr)
        vexil_discard_cut_metafile(errno);
    s.plot_mode = 1;
}

static bool writes_metafile(void)
{
    return vexil_state.plot_mode == 2 || vexil_state.plot_mode == 3;
}

static void write_value_record(int16_t tag, int16_t value)
{
    unsigned char record[4];
    vexil_store_int16(record, tag);
    vexil_store_int16(record + 2, value);
    write_record(record, sizeof record);
}

bool vexil_write_pending(void)
{
    VexilState &s = vexil_state;
    bool pen_change = s.colour_pending != 0 || s.line_type_pending != 0;
    if (s.window_pending && writes_metafile()) {
        unsigned char record[18];
        vexil_store_int16(record, VXG_TAG_WINDOW);
        vexil_store_float32(record + 2, vexil_to_float(s.xmin));
        vexil_store_float32(record + 6, vexil_to_float(s.ymin));
        vexil_store_float32(record + 10, vexil_to_float(s.xmax));
        vexil_store_float32(record + 14, vexil_to_float(s.ymax));
        write_record(record, sizeof record);
    }
    s.window_pending = 0;
    if (s.colour_pending && writes_metafile())
        write_value_record(VXG_TAG_COLOUR, s.colour_index);
    s.colour_pending = 0;
    if (s.line_type_pending && writes_metafile())
        write_value_record(VXG_TAG_LINE_TYPE, s.line_type);
    s.line_type_pending = 0;
    return pen_change;
}

void vexil_write_plot_record(int16_t code, float x, float y)
{
    if (!writes_metafile())
        return;
    unsigned char record[10];
    vexil_store_int16(record, code);
    vexil_store_float32(record + 2, x);
    vexil_store_float32(record + 6, y);
    write_record(record, sizeof record);
}
