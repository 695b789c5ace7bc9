// PELARO's output names: the MAT file, in the input's directory, named by
// the trace's start time and its long station and component (or the short
// station name and channel), and the matrix's variable name. Station texts
// come from the file, so they are bounded and cleaned before use. Names
// already written in this run are kept apart by a suffix.
#include <cstdlib>
#include <cstring>

#include "console_printf.h"
#include "pelaro.h"
#include "timeutil.h"

namespace {

// Room for a cleaned name part: the longest field (long station) and NUL.
constexpr int NAME_PART_SIZE = SUDS_LONGSTATID_STATION_LENGTH + 1;

// Copies at most max_length characters of the text at field (up to its NUL)
// into part and cleans it for a file name. Returns the cleaned length.
size_t clean_part(char *part, const uint8_t *field, size_t max_length)
{
    size_t length = strnlen(reinterpret_cast<const char *>(field), max_length);
    memcpy(part, field, length);
    part[length] = '\0';
    return platform_clean_name(part);
}

// Replaces everything after the last '/' of the input's full path with the
// file name stem, tail and ".mat". Returns false when the result does not fit.
bool join_input_directory(const char *stem, const char *tail)
{
    const char *last_slash = strrchr(pelaro.input_path, '/');
    size_t directory_length = last_slash == nullptr ? 0 : last_slash + 1 - pelaro.input_path;
    int written = snprintf(pelaro.output_path, sizeof pelaro.output_path, "%.*s%s%s.mat",
                           static_cast<int>(directory_length), pelaro.input_path, stem, tail);
    return written >= 0 && static_cast<size_t>(written) < sizeof pelaro.output_path;
}

// True when this run already wrote a MAT file at path.
bool written_before(const char *path)
{
    for (int32_t i = 0; i < pelaro.written_count; i++) {
        if (strcmp(pelaro.written_paths[i], path) == 0)
            return true;
    }
    return false;
}

// Gives the channel the first name with tail "_2", "_3", ... that this run
// has not written, in pelaro.output_path and pelaro.variable_name, and warns
// with both files. Returns false after printing why a path does not fit.
bool keep_apart(const char *stem)
{
    static char taken_path[PLATFORM_PATH_MAX];
    memcpy(taken_path, pelaro.output_path, sizeof taken_path);
    char tail[24] = "";
    for (long suffix = 2; written_before(pelaro.output_path); suffix++) {
        snprintf(tail, sizeof tail, "_%ld", suffix);
        if (!join_input_directory(stem, tail)) {
            console_printf("\nERROR: Unable to open output file: %s%s.mat\n", stem, tail);
            return false;
        }
    }
    size_t length = strlen(pelaro.variable_name);
    snprintf(pelaro.variable_name + length, sizeof pelaro.variable_name - length, "%s", tail);
    console_printf("\nWARNING: %s was already written in this run, this channel goes to: %s\n",
                   taken_path, pelaro.output_path);
    return true;
}

}  // namespace

bool name_mat_file(const ChannelIndexEntry *entry)
{
    const uint8_t *body = pelaro.image.body;
    const uint8_t *long_id = body + SUDS_DESCRIPTRACE_LONG_STATION_ID;
    EpochTime start = suds_load_double(body + SUDS_DESCRIPTRACE_BEGIN_TIME) +
                      suds_load_double(body + SUDS_DESCRIPTRACE_TIME_CORRECTION);
    char time_text[FORMAT_BUFFER_SIZE];
    snprintf(time_text, sizeof time_text, "%s", format_time(start, 1));
    // A time no layout can show comes out as '*'s.
    platform_clean_name(time_text);

    char long_station[NAME_PART_SIZE];
    char long_component[NAME_PART_SIZE];
    bool long_form =
        clean_part(long_station, long_id + SUDS_LONGSTATID_STATION,
                   SUDS_LONGSTATID_STATION_LENGTH - 1) > 0 &&
        clean_part(long_component, long_id + SUDS_LONGSTATID_COMPONENT,
                   SUDS_LONGSTATID_COMPONENT_LENGTH - 1) > 0;
    char station[NAME_PART_SIZE];
    clean_part(station, entry->key + SUDS_STATID_STATION, SUDS_STATID_STATION_LENGTH);

    char stem[PLATFORM_PATH_MAX];
    if (long_form) {
        snprintf(stem, sizeof stem, "%s-%s-%s", time_text, long_station, long_component);
        snprintf(pelaro.variable_name, sizeof pelaro.variable_name, "%.15s_%.7s", long_station,
                 long_component);
    } else {
        snprintf(stem, sizeof stem, "%s-%.5s-%d", time_text, station, entry->channel);
        snprintf(pelaro.variable_name, sizeof pelaro.variable_name, "%s_%d", station,
                 entry->channel);
    }
    if (!join_input_directory(stem, "")) {
        console_printf("\nERROR: Unable to open output file: %s.mat\n", stem);
        return false;
    }
    if (written_before(pelaro.output_path) && !keep_apart(stem))
        return false;
    if (platform_same_file(pelaro.output_path, pelaro.input_path) ||
        strcmp(pelaro.output_path, pelaro.input_path) == 0) {
        console_printf("\n");
        console_printf(PLATFORM_SAME_FILE_MESSAGE, pelaro.output_path);
        console_printf("\n");
        return false;
    }

    if (long_form) {
        char station_id_text[STATION_ID_TEXT_SIZE];
        console_printf("%s -> %s\n", format_long_station_id(station_id_text, long_id),
                       pelaro.output_path);
    } else {
        console_printf("STN:%s, CHN:%d -> %s\n", station, entry->channel, pelaro.output_path);
    }
    return true;
}

bool remember_mat_file(void)
{
    void *larger = realloc(pelaro.written_paths,
                           (static_cast<size_t>(pelaro.written_count) + 1) * sizeof(char *));
    char *copy = strdup(pelaro.output_path);
    if (larger != nullptr)
        pelaro.written_paths = static_cast<char **>(larger);
    if (larger == nullptr || copy == nullptr) {
        free(copy);
        console_printf("\nERROR: out of memory!\n");
        return false;
    }
    pelaro.written_paths[pelaro.written_count++] = copy;
    return true;
}

void forget_mat_files(void)
{
    for (int32_t i = 0; i < pelaro.written_count; i++)
        free(pelaro.written_paths[i]);
    free(pelaro.written_paths);
    pelaro.written_paths = nullptr;
    pelaro.written_count = 0;
}
