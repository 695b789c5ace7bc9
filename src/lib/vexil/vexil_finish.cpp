// The end of a plot written to a file: the end record, then the hardcopy
// command or the copy into the plot queue under the next free plotNNNN.vxg,
// then the temporary file is deleted (kept when the command failed, as the
// only copy of the plot); and the outcome of the last ended plot.
// Messages go to the standard error stream, the "Plot saved" lines to the
// standard output.
#include "vexil_metafile.h"
#include "vexil_display_list.h"
#include "vexil_state.h"

#include "command.h"
#include "dirsearch.h"
#include "paths.h"
#include "textio.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>
#include <sys/stat.h>

constexpr char QUEUE_PREFIX[] = "plot";
constexpr size_t QUEUE_PREFIX_LENGTH = 4;
constexpr char QUEUE_MASK[] = "*.vxg";
// The largest number the library writes into a queue name; a larger number
// read from a name is no number of a queued plot (a time stamp, say).
constexpr int32_t LARGEST_QUEUE_NUMBER = 999999999;
// Names that exist although the scan did not count them (a directory, a
// file that appeared meanwhile) are stepped over, this many at most.
constexpr int MAXIMUM_NAME_STEPS = 1000;
// Copies tried before a queue that keeps taking the chosen names counts as
// failed; each program that queues at the same moment can take one name.
constexpr int MAXIMUM_QUEUE_ATTEMPTS = 1000;

// Reads the decimal digits after "plot" in a queue file name into number.
// Returns false when no digit follows or the number passes the largest: no
// plot number can be read from such a name.
static bool read_queue_number(const char *name, int32_t *number)
{
    const char *digit = name + QUEUE_PREFIX_LENGTH;
    if (*digit < '0' || *digit > '9')
        return false;
    int64_t value = 0;
    for (; *digit >= '0' && *digit <= '9'; digit++) {
        value = value * 10 + (*digit - '0');
        if (value > LARGEST_QUEUE_NUMBER)
            return false;
    }
    *number = static_cast<int32_t>(value);
    return true;
}

static int set_queue_path(int32_t number)
{
    VexilState &s = vexil_state;
    int length = snprintf(s.queue_path, sizeof s.queue_path, "%splot%04d.vxg", s.plot_queue,
                          static_cast<int>(number));
    return length > 0 && static_cast<size_t>(length) < sizeof s.queue_path ? 0 : -1;
}

// Sets the queue number and path to the first number from start on that no
// queue entry bears (taken, sorted) and whose name is free; when the
// numbers run out past the largest, the search goes on from 0, so a queue
// whose top number is taken still gets a free name. Returns 0, or -1 when
// the path does not fit or no free name was found.
static int16_t take_free_number(int32_t start, const std::vector<int32_t> &taken)
{
    VexilState &s = vexil_state;
    int32_t number = start;
    bool searched_from_zero = false;
    for (int step = 0; step < MAXIMUM_NAME_STEPS;) {
        if (number > LARGEST_QUEUE_NUMBER) {
            if (searched_from_zero)
                return -1;
            number = 0;
            searched_from_zero = true;
        }
        if (std::binary_search(taken.begin(), taken.end(), number)) {
            number++;
            continue;
        }
        s.queue_number = number;
        if (set_queue_path(number) != 0)
            return -1;
        if (!platform_file_exists(s.queue_path))
            return 0;
        step++;
        number++;
    }
    return -1;
}

// Chooses the queue name as vexil_next_queue_name does, but never a number
// below lowest: a name found taken at the copy is not chosen again, even
// when the scan cannot see it (a link to nothing).
static int16_t choose_queue_name(int32_t lowest)
{
    VexilState &s = vexil_state;
    size_t length = strlen(s.plot_queue);
    if (length > 0 && s.plot_queue[length - 1] != '/') {
        if (length + 1 >= sizeof s.plot_queue)
            return -1;
        s.plot_queue[length] = '/';
        s.plot_queue[length + 1] = '\0';
    }
    std::string pattern = std::string(s.plot_queue) + QUEUE_MASK;

    DirSearchResult found = {nullptr, 0};
    std::vector<int32_t> taken;
    int32_t largest = -1;
    s.queue_total = 0;
    if (platform_dir_search(pattern.c_str(), &found) > 0) {
        for (int i = 0; i < found.count; i++) {
            const DirSearchEntry &entry = found.entries[i];
            if (strncasecmp(entry.name, QUEUE_PREFIX, QUEUE_PREFIX_LENGTH) != 0)
                continue;
            s.queue_total += entry.size;
            // A name without a number counts as the number before it, 0
            // for the first: it never raises the largest above 0.
            int32_t number = 0;
            if (read_queue_number(entry.name, &number))
                taken.push_back(number);
            if (number > largest)
                largest = number;
        }
    }
    platform_dir_search_free(&found);
    std::sort(taken.begin(), taken.end());

    int32_t next = largest < 0 ? 0 : largest + 1;
    return take_free_number(next < lowest ? lowest : next, taken);
}

int16_t vexil_next_queue_name(void)
{
    return choose_queue_name(0);
}

static void report_command_failure(const char *command_line)
{
    fprintf(stderr, "\nERROR: Executing DOS command:\n\n   %s\n\n", command_line);
}

// Second line of a command that could not start, by the errno of the cause.
static void report_start_failure(int start_error)
{
    const char *interpreter = platform_interpreter();
    switch (start_error) {
    case E2BIG:
        fprintf(stderr, "       Argument list to long!\n");
        break;
    case ENOEXEC:
    case EACCES:
        fprintf(stderr, "       Invalid %s!\n", interpreter);
        break;
    case ENOMEM:
        fprintf(stderr, "       Not enough memory!\n");
        break;
    default:
        fprintf(stderr, "       Cannot locate %s!\n", interpreter);
        break;
    }
}

// Runs the hardcopy command on the temporary file. Returns 0 when the
// command ended with exit code 0, 1 when it ended with another, -1 when it
// did not start.
static int run_hardcopy(void)
{
    VexilState &s = vexil_state;
    char quoted[2 * VEXIL_PATH_SIZE];
    std::string command_line = std::string(s.hardcopy_command) + " ";
    if (platform_quote_path(quoted, sizeof quoted, s.temp_path) != 0) {
        command_line += s.temp_path;
        report_command_failure(command_line.c_str());
        report_start_failure(E2BIG);
        return -1;
    }
    command_line += quoted;
    platform_add_program_dir_to_path();
    int start_error = 0;
    int exit_code = platform_run_command(command_line.c_str(), &start_error);
    if (exit_code == 0)
        return 0;
    report_command_failure(command_line.c_str());
    if (exit_code > 0)
        return 1;
    report_start_failure(start_error);
    return -1;
}

// Copies the temporary file into the plot queue under the next free name.
// Programs that queue at the same moment may choose the same name; whoever
// finds it taken when the copy creates it chooses again and copies again.
// Returns 0, or -1 after the command message when the copy failed.
static int copy_into_queue(void)
{
    VexilState &s = vexil_state;
    struct stat status;
    int64_t plot_size = stat(s.temp_path, &status) == 0 ? status.st_size : 0;
    int32_t lowest = 0;
    for (int attempt = 0; attempt < MAXIMUM_QUEUE_ATTEMPTS; attempt++) {
        if (choose_queue_name(lowest) != 0)
            break;
        s.queue_total += plot_size;
        if (platform_copy_file_new(s.temp_path, s.queue_path) == 0)
            return 0;
        if (errno != EEXIST)
            break;
        lowest = s.queue_number + 1;
    }
    std::string command_line =
        std::string("COPY ") + s.temp_path + " " + s.queue_path + " > NUL";
    report_command_failure(command_line.c_str());
    return -1;
}

int16_t vexil_finish_file(int16_t save)
{
    VexilState &s = vexil_state;
    // A plot whose file was lost on the way has no metafile and is reported.
    if (s.metafile == nullptr)
        return -1;
    unsigned char end_record[2];
    vexil_store_int16(end_record, VXG_TAG_END);
    if (platform_write(s.metafile, end_record, 2) != 0) {
        vexil_discard_cut_metafile(errno);
        return -1;
    }
    FILE *metafile = s.metafile;
    s.metafile = nullptr;
    if (platform_close(metafile) != 0) {
        vexil_discard_cut_metafile(errno);
        return -1;
    }

    if (save != 0) {
        int outcome = s.hardcopy_flag ? run_hardcopy() : copy_into_queue();
        if (outcome < 0)
            return -1;
        if (outcome > 0) {
            // The command ran and failed: the file is the only copy of the
            // plot, kept for printing later with any driver.
            fprintf(stderr, "       the plot is kept in: %s\n", s.temp_path);
            s.plot_outcome = 0;
            return -1;
        }
    }
    s.plot_outcome = 1;
    if (remove(s.temp_path) != 0) {
        fprintf(stderr, "\nERROR: Unable to delete temporary file: %s\n", s.temp_path);
        return -1;
    }
    if (save != 0 && !s.hardcopy_flag) {
        printf("\nPlot saved as %s\n", s.queue_path);
        printf("Plot queue occupies %ld kb.\n", static_cast<long>(s.queue_total / 1024 + 1));
    }
    return 0;
}

int16_t vexil_plot_outcome(void)
{
    return vexil_state.plot_outcome;
}
