// The page of ZANTEL: set-up escapes, the passes over the metafile (one per
// band), each band's rows compressed by model and sent, then the end of the
// raster and the page, and the statistics at talk level 2.
#include "pcl_page.h"

#include <algorithm>
#include <cstdio>

#include "pcl_compress.h"
#include "pcl_raster.h"
#include "plotdriver.h"

static int rows_uncompressed, rows_packbits, rows_delta;
static long bytes_sent;

static constexpr double UNCOMPRESSED_PAGE_BYTES = 900000.0;   // 3000 rows of 300 bytes

int pcl_send_band(void)
{
    for (int row = raster_band.first_row; row <= raster_band.last_row; row++) {
        unsigned char *band_row = raster_band.band_rows +
                                  static_cast<size_t>(row - raster_band.first_row) * PCL_ROW_BYTES;
        std::copy(band_row, band_row + PCL_ROW_BYTES, row_buffer);
        PclRowChoice choice = pcl_choose_row_method(driver_options.model, row_buffer, seed_row,
                                                    packbits_buffer, delta_buffer);
        switch (choice.method) {
        case 0: rows_uncompressed++; break;
        case 2: rows_packbits++; break;
        default: rows_delta++; break;
        }
        driver_printf("\x1b*b%s%dW", choice.method_text, static_cast<int>(choice.length));
        driver_write(choice.data, choice.length);
        bytes_sent += static_cast<long>(choice.length);
        std::fill(band_row, band_row + PCL_ROW_BYTES, 0);
    }
    return 0;
}

// One pass over the whole metafile, keeping the dots of the current band.
static void render_pass(void)
{
    driver_rewind_input();
    pcl_start_pass();
    VxgRecord record;
    for (;;) {
        switch (driver_read_record(&record)) {
        case VXG_RECORD_END:
            return;
        case VXG_RECORD_PEN:
            pcl_plot_vector(record.x, record.y, record.tag);
            break;
        case VXG_RECORD_WINDOW:
            pcl_set_plot_window(record.window[0], record.window[1], record.window[2],
                                record.window[3]);
            break;
        case VXG_RECORD_COLOUR:
            break;   // every dot is black
        case VXG_RECORD_LINE_TYPE:
            pcl_set_line_type(record.value);
            break;
        }
    }
}

static void print_statistics(void)
{
    int model = driver_options.model;
    std::printf("\n%d raster lines sent uncompressed.\n", rows_uncompressed);
    if (model == 2 || model == 3)
        std::printf("%d raster lines sent PackBits compressed.\n", rows_packbits);
    if (model == 3)
        std::printf("%d raster lines sent Delta compressed.\n", rows_delta);
    // An empty page under delta compression sends no byte at all; the ratio
    // is then taken against one byte rather than divided by zero.
    double sent = static_cast<double>(bytes_sent);
    std::printf("%ld bytes sent, %.1f%% compression, %.1f:1 ratio.\n", bytes_sent,
                (1.0 - sent * 1.111111111111111e-6) * 100.0,
                UNCOMPRESSED_PAGE_BYTES / (bytes_sent > 0 ? sent : 1.0));
}

int pcl_convert(void)
{
    rows_uncompressed = rows_packbits = rows_delta = 0;
    bytes_sent = 0;
    pcl_alloc_buffers();
    pcl_start_pass();
    driver_printf("\x1b&f0S\x1b*p%dx%dY", 0, 0);
    driver_printf("\x1b*t%dR", 300);
    driver_printf("\x1b*r%df%ldt%lds1A", 3, 3000L, 2400L);

    int rows_per_section = PCL_PAGE_ROWS / raster_band.section_count;
    for (int section = 1; section <= raster_band.section_count; section++) {
        if (driver_options.talk_level >= 1) {
            std::printf("\rProcessing section %d of %d", section, raster_band.section_count);
            std::fflush(stdout);
        }
        raster_band.first_row = (section - 1) * rows_per_section;
        raster_band.last_row = section * rows_per_section - 1;
        render_pass();
        pcl_send_band();
    }

    driver_printf("\x1b*rB\x1b&f1S\f");
    driver_flush();
    if (driver_options.talk_level >= 1)
        std::printf("\n");
    if (driver_options.talk_level == 2)
        print_statistics();
    pcl_release_buffers();
    return 0;
}
