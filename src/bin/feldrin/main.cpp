// FELDRIN start-up: the log, banner, switches and the three file names, the
// three SUDS files, the session header, then the analysis and the joined
// output. The work itself lives in analyze.cpp, write_output.cpp and join.cpp.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cmdline.h"
#include "feldrin.h"
#include "suds_start.h"

namespace {

const char FELDRIN_VERSION[] = "2.90";
const char LOG_NAME[] = "feldrin.log";

const char *const USAGE_LINES[] = {
    "Usage: FELDRIN inputfile1 inputfile2 outputfile\n\n",
    "Switches:\n",
    "   /Wn  = Padding window, maximum padding when joining traces = n seconds. (10)\n",
    "\n",
    "[] = optional, () = default.\n",
    "Arguments are not case sensitive.\n",
};

// True when name is the log: the same file, or, for a file not yet created,
// the same full path.
bool names_the_log(const char *name)
{
    static char full_name[PLATFORM_PATH_MAX];
    static char full_log[PLATFORM_PATH_MAX];
    if (platform_same_file(name, LOG_NAME))
        return true;
    return platform_full_path(full_name, sizeof full_name, name) == 0 &&
           platform_full_path(full_log, sizeof full_log, LOG_NAME) == 0 &&
           strcmp(full_name, full_log) == 0;
}

// Creates the log unless feldrin.log is one of the files named on the
// command line: creating it would empty an input, and an output of that
// name would be written through two streams at once, so the run goes on
// without a log, as when it cannot be created. Returns 0, or the system's
// error number when the log could not be created.
int open_join_log(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (!platform_is_switch(argv[i]) && names_the_log(argv[i]))
            return 0;
    }
    errno = 0;
    join_log = fopen(LOG_NAME, "w");
    if (join_log != nullptr)
        return 0;
    return errno != 0 ? errno : EIO;
}

// The log is optional: a run without one says so and goes on.
void report_log_not_created(int error_number)
{
    static char full_log[PLATFORM_PATH_MAX];
    const char *name = platform_full_path(full_log, sizeof full_log, LOG_NAME) == 0
                           ? full_log
                           : LOG_NAME;
    join_log_printf("WARNING: Unable to create log file: %s\n       %s\n", name,
                    strerror(error_number));
}

// Reads the arguments into the session's paths and the padding window.
// Returns false after reporting a name that cannot be expanded.
bool read_arguments(int argc, char **argv, JoinSession *session)
{
    char *names[3] = {session->input1_path, session->input2_path, join_output_path};
    int32_t name_count = 0;
    for (int i = 1; i < argc; ++i) {
        const char *arg = argv[i];
        if (platform_is_switch(arg)) {
            if (toupper(static_cast<unsigned char>(arg[1])) == 'W') {
                double window = strtod(arg + 2, nullptr);
                if (!(window >= 0.0) || !std::isfinite(window)) {
                    join_log_printf("ERROR: window value must be positive: %s\n", arg);
                    joiner_usage();
                }
                join_padding_window = window;
            } else {
                join_log_printf("WARNING: Unrecognized command line switch: %s\n", arg);
            }
        } else if (name_count < 3) {
            if (platform_full_path(names[name_count], PLATFORM_PATH_MAX, arg) != 0) {
                join_log_printf("ERROR: Bad file name: %s\n", arg);
                return false;
            }
            ++name_count;
        } else {
            join_log_printf("WARNING: Unrecognized command line argument: %s\n", arg);
        }
    }
    if (name_count < 3)
        joiner_usage();
    return true;
}

// The output is created empty, so it must be neither input.
bool output_differs_from_inputs(const JoinSession *session)
{
    if (platform_same_file(session->input1_path, join_output_path) ||
        platform_same_file(session->input2_path, join_output_path)) {
        join_log_printf(PLATFORM_SAME_FILE_MESSAGE, join_output_path);
        join_log_printf("\n");
        return false;
    }
    return true;
}

// Opens the two inputs for reading and creates the output. Each input's
// first structure is read before the output is created or emptied, so that
// a file that is no SUDS file (a swapped name, a directory) costs nothing.
bool open_join_files(JoinSession *session)
{
    session->input1 = suds_open(session->input1_path, SUDS_MODE_READ);
    if (session->input1 != 0 && suds_check_start(session->input1))
        session->input2 = suds_open(session->input2_path, SUDS_MODE_READ);
    if (session->input2 != 0 && suds_check_start(session->input2))
        join_output = suds_open(join_output_path, SUDS_MODE_CREATE);
    if (join_output == 0) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    return true;
}

// Closes the three SUDS files. Returns false after reporting a failed close
// of the output (its last writes are lost then).
bool close_join_files(const JoinSession *session)
{
    if (session->input1 != 0)
        suds_close(session->input1);
    if (session->input2 != 0)
        suds_close(session->input2);
    if (join_output != 0 && suds_close(join_output) != 1) {
        join_log_printf("%s\n", suds_error_text());
        return false;
    }
    return true;
}

void close_join_log(void)
{
    if (join_log != nullptr && fclose(join_log) != 0)
        fprintf(stderr, "WARNING: Write error on log file: %s\n", LOG_NAME);
    join_log = nullptr;
}

JoinSession session;

}  // namespace

// Start-up of FELDRIN; returns the exit code (the usage text exits itself).
int feldrin_main(int argc, char **argv)
{
    int log_error = open_join_log(argc, argv);
    join_log_printf("FELDRIN - Win32 Version %s\n\n", FELDRIN_VERSION);
    if (log_error != 0)
        report_log_not_created(log_error);
    if (!read_arguments(argc, argv, &session) || !output_differs_from_inputs(&session) ||
        !open_join_files(&session)) {
        close_join_files(&session);
        close_join_log();
        return 1;
    }
    if (join_log != nullptr)
        fprintf(join_log, "Session time: %s\n\n", format_time(time_now(), 4));
    join_log_printf("Input file #1: %s\n", session.input1_path);
    join_log_printf("Input file #2: %s\n", session.input2_path);
    join_log_printf("Output file:   %s\n\n", join_output_path);
    join_log_printf("Analyzing input files...\n");

    bool joined = analyze_join_inputs(&session) && write_joined_output(&session);
    bool closed = close_join_files(&session);
    close_join_log();
    free(session.stations);
    free(session.channels);
    return joined && closed ? 0 : 1;
}

void joiner_usage(void)
{
    for (const char *line : USAGE_LINES)
        fputs(line, stdout);
    fflush(stdout);
    if (join_log != nullptr)
        fclose(join_log);
    exit(1);
}

int main(int argc, char **argv)
{
    return feldrin_main(argc, argv);
}
