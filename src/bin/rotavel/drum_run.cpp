// One drum plot from start to end: open the input, index the station, set up
// the sheet, draw piece after piece, end the plot and close the file. A SUDS
// failure while drawing ends the plot first, so the sheet so far is kept; a
// sheet on which no sample lies gets a warning.
#include <cstdio>
#include <cstdlib>

#include "console_printf.h"
#include "rotavel.h"

EpochTime drum_plot_end_time;
int16_t drum_input_fd;

namespace {

// Says that the sheet stays blank: no sample of the station lies within its
// time span (a start outside the data, or one typed in the other date form).
void warn_blank_sheet(void)
{
    const DrumSettings &s = drum_settings;
    char start[FORMAT_BUFFER_SIZE];
    snprintf(start, sizeof start, "%s", format_time(s.start_time, s.date_format));
    console_printf("\nWARNING: No sample of %s lies within the sheet's time span: %s to %s\n",
                   s.station_text, start, format_time(drum_plot_end_time, s.date_format));
}

// Draws every piece the reader delivers. Returns 1 at the end of the plot,
// 0 after a SUDS failure (the plot then ended and its message printed).
int16_t draw_all_pieces(const DrumChannelRecord *records, int16_t count)
{
    bool any_sample_drawn = false;
    for (;;) {
        int16_t status = read_next_chunk(records, count);
        if (status == 3)
            break;
        if (status == 0) {
            end_drum_plot();
            console_printf("\n%s\n", suds_error_text());
            return 0;
        }
        if (draw_trace_chunk(drum_chunk))
            any_sample_drawn = true;
    }
    // Before the plot ends, so that the warning stands beside the sheet
    // while the window waits.
    if (!any_sample_drawn)
        warn_blank_sheet();
    end_drum_plot();
    return 1;
}

}  // namespace

int16_t run_drum_plot(void)
{
    console_printf("Input file: %s\n", drum_settings.input_path);
    console_printf("Station ID: %s\n\n", drum_settings.station_text);

    drum_input_fd = suds_open(drum_settings.input_path, SUDS_MODE_READ);
    if (drum_input_fd == 0) {
        console_printf("\n%s\n", suds_error_text());
        return 0;
    }
    DrumChannelRecord *records = nullptr;
    int16_t count = drum_index_build(&records);
    if (count == 0) {
        console_printf("\nStation %s not found in %s\n", drum_settings.station_text,
                       drum_settings.input_path);
        free(records);
        suds_close(drum_input_fd);
        return 0;
    }
    drum_sample_buffer = static_cast<uint8_t *>(malloc(DRUM_PIECE_BYTES));
    if (drum_sample_buffer == nullptr) {
        console_printf("\nERROR: not enough memory!\n");
        free(records);
        suds_close(drum_input_fd);
        return 0;
    }

    if (drum_settings.start_time == SUDS_UNSET_TIME)
        drum_settings.start_time = records[0].start_time;
    drum_plot_end_time =
        drum_settings.start_time + drum_settings.lines_per_sheet * drum_settings.line_seconds;

    int16_t result = 0;
    if (setup_drum_page(records[0].rate))
        result = draw_all_pieces(records, count);
    free(drum_sample_buffer);
    drum_sample_buffer = nullptr;
    free(records);
    suds_close(drum_input_fd);
    return result;
}
