// KELTRA's first pass: reads every input once and notes the start and end of
// each DescripTrace for the window. Refuses multiplexed data and traces that
// cannot be trimmed before anything is written.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "keltra.h"

TrimSettings trim_settings;
TrimTrace *trim_traces = nullptr;
int32_t trim_trace_count = 0;
int64_t trim_copied_bytes = 0;

int32_t trim_input_count(void)
{
    return trim_settings.file_count - 1;
}

const char *trim_output_path(void)
{
    return trim_settings.file_names[trim_settings.file_count - 1];
}

TrimTrace *grow_trim_traces(void)
{
    TrimTrace *grown = static_cast<TrimTrace *>(
        realloc(trim_traces, (trim_trace_count + 1) * sizeof(TrimTrace)));
    if (grown == nullptr)
        return nullptr;
    trim_traces = grown;
    TrimTrace *trace = &trim_traces[trim_trace_count++];
    *trace = TrimTrace{};
    return trace;
}

namespace {

// Adds the TrimTrace of the DescripTrace just read. Returns false after
// printing the error.
bool note_trace(int16_t fd, int16_t input_index, const SudsStructBuffer &buf,
                const char *path)
{
    TraceTiming timing;
    if (!read_trimmable_timing(buf.body, path, &timing))
        return false;
    TrimTrace *trace = grow_trim_traces();
    if (trace == nullptr) {
        trim_error("ERROR: not enough memory!\n");
        return false;
    }
    trace->input_index = input_index;
    trace->position = suds_struct_position(fd);
    trace->timing = timing;
    trace->end = timing.start + timing.samples / static_cast<double>(timing.rate);
    trace->data_length = buf.data_length;
    memcpy(trace->station, buf.body + SUDS_STATID_STATION, sizeof trace->station);
    trace->component = static_cast<char>(buf.body[SUDS_STATID_COMPONENT]);
    return true;
}

// Adds the bytes that the structure just read takes in the output, where it
// is written with its type's body size and its data block.
void note_copied_structure(const SudsStructBuffer &buf)
{
    int64_t body = buf.type >= 0 && buf.type < SUDS_TYPE_COUNT ? suds_struct_size[buf.type] : 0;
    trim_copied_bytes += SUDS_TAG_SIZE + body + buf.data_length;
}

// Reads one input to its end. Returns false after printing the error.
bool analyze_one_input(int16_t fd, int16_t input_index, const char *path)
{
    SudsStructBuffer buf;
    int16_t status;
    while ((status = suds_read_struct(fd, &buf)) == 1) {
        if (buf.type == SudsType::MuxData) {
            trim_error("\n\nERROR: input file contains multiplexed data: %s\n", path);
            return false;
        }
        if (buf.type == SudsType::DescripTrace) {
            if (!note_trace(fd, input_index, buf, path))
                return false;
        } else if (buf.type != SudsType::TimeCorrection) {
            note_copied_structure(buf);
        }
    }
    if (status == 0) {
        trim_error("%s\n", suds_error_text());
        return false;
    }
    return true;
}

}  // namespace

bool analyze_inputs(void)
{
    for (int16_t i = 0; i < trim_input_count(); ++i) {
        const char *path = trim_settings.file_names[i];
        printf("\rAnalyzing: %s", path);
        fflush(stdout);
        int16_t fd = suds_open(path, SUDS_MODE_READ);
        if (fd == 0) {
            trim_error("%s\n", suds_error_text());
            return false;
        }
        bool analyzed = analyze_one_input(fd, i, path);
        if (suds_close(fd) == 0 && analyzed) {
            trim_error("%s\n", suds_error_text());
            return false;
        }
        if (!analyzed)
            return false;
    }
    return true;
}
