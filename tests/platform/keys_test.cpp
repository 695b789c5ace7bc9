// Console keys through a pseudo-terminal (escape sequences, lone ESC, Enter,
// terminal mode restored at exit and on SIGTERM) and through a pipe (bytes as
// they come, Enter for ever at end of input). Each case reads its keys in a
// forked child, since the key module keeps its state for the whole process.
#include "keys.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// A child process with the given descriptors as its standard input and
// output; what it reports comes back through a pipe as ints.
struct Child {
    pid_t pid = -1;
    int report_fd = -1;
};

static int report_pipe_write = -1;

// In the child: sends one number to the test.
static void report(int value)
{
    if (write(report_pipe_write, &value, sizeof value) != sizeof value)
        _exit(3);
}

static Child start_child(int input_fd, int output_fd, const std::function<void()> &body)
{
    Child child;
    int ends[2];
    if (pipe(ends) != 0)
        return child;
    fflush(stdout);
    child.pid = fork();
    if (child.pid == 0) {
        close(ends[0]);
        report_pipe_write = ends[1];
        dup2(input_fd, STDIN_FILENO);
        dup2(output_fd, STDOUT_FILENO);
        body();
        exit(0);   // atexit handlers run, as at a program's end
    }
    close(ends[1]);
    child.report_fd = ends[0];
    return child;
}

// Reads one reported number; -1000 when the child sent nothing in 5 s.
static int next_report(const Child &child)
{
    struct pollfd wait_for = {child.report_fd, POLLIN, 0};
    int value;
    if (poll(&wait_for, 1, 5000) != 1 || read(child.report_fd, &value, sizeof value) != sizeof value)
        return -1000;
    return value;
}

// Collects every number until the child ends; returns its wait status.
static int finish_child(const Child &child, std::vector<int> *reports)
{
    int value;
    while ((value = next_report(child)) != -1000 && reports)
        reports->push_back(value);
    close(child.report_fd);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return status;
}

static void pause_ms(int milliseconds)
{
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
}

static void send(int fd, const std::string &text)
{
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

static bool terminal_is_raw(int fd)
{
    struct termios mode;
    return tcgetattr(fd, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0;
}

struct Pty {
    int master = -1;
    int slave = -1;
    Pty() { EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0); }
    ~Pty()
    {
        close(master);
        close(slave);
    }
    // Everything the child wrote to the terminal so far.
    std::string output() const
    {
        std::string text;
        char block[256];
        struct pollfd wait_for = {master, POLLIN, 0};
        while (poll(&wait_for, 1, 100) == 1) {
            ssize_t got = read(master, block, sizeof block);
            if (got <= 0)
                break;
            text.append(block, static_cast<size_t>(got));
        }
        return text;
    }
};

TEST(PlatformKeys, TerminalSequencesBecomeWin32Pairs)
{
    Pty pty;
    const std::vector<std::string> typed = {
        "\x1bOP",     // F1
        "\x1b[D",     // Left
        "\x1b",       // ESC alone
        "a",
        "\r",         // Enter
        "\x1b[1;5C",  // Ctrl-Right reads as Right
        "\x1b[24~",   // F12
        "\x1b[H",     // Home
        "\x1b[6~",    // PgDn
        "\x1b[Z",     // unknown sequence: dropped
        "\n",         // Ctrl-J is Enter too
        "q",
    };
    const std::vector<int> expected = {0, 59, 0, 75, 27, 'a', 13, 0, 77, 0, 134,
                                       0, 71, 0, 81, 13, 'q'};
    Child child = start_child(pty.slave, pty.slave, [&] {
        for (size_t i = 0; i < expected.size(); i++)
            report(platform_read_key());
        report(terminal_is_raw(STDIN_FILENO) ? 1 : 0);
    });
    for (const std::string &keys : typed) {
        send(pty.master, keys);
        pause_ms(120);   // longer than the 50 ms ESC wait
    }
    std::vector<int> reports;
    int status = finish_child(child, &reports);
    ASSERT_EQ(reports.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<int>(reports.begin(), reports.end() - 1), expected);
    EXPECT_EQ(reports.back(), 1) << "terminal not in no-echo non-canonical mode";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(terminal_is_raw(pty.slave)) << "terminal mode not restored at exit";
}

TEST(PlatformKeys, TerminalKeyWaitingAndEcho)
{
    Pty pty;
    Child child = start_child(pty.slave, pty.slave, [&] {
        report(platform_key_waiting() ? 1 : 0);
        report(100);   // ready for the key
        int tries = 0;
        while (!platform_key_waiting() && tries++ < 200)
            pause_ms(10);
        report(platform_key_waiting() ? 1 : 0);
        report(platform_read_key_echo());
        report(platform_read_key_echo());
        report(platform_read_key_echo());   // the scan code 71 ('G') is not echoed
    });
    EXPECT_EQ(next_report(child), 0);
    EXPECT_EQ(next_report(child), 100);
    send(pty.master, "y");
    EXPECT_EQ(next_report(child), 1);
    EXPECT_EQ(next_report(child), 'y');
    send(pty.master, "\x1b[H");
    EXPECT_EQ(next_report(child), 0);
    EXPECT_EQ(next_report(child), 71);
    finish_child(child, nullptr);
    EXPECT_EQ(pty.output(), "y");
}

TEST(PlatformKeys, TerminalRestoredOnEndingSignals)
{
    // Each signal ends the program with its own default action after the
    // terminal mode is restored, so the wait status names the signal.
    for (int ending : {SIGINT, SIGTERM, SIGHUP}) {
        Pty pty;
        Child child = start_child(pty.slave, pty.slave, [&] {
            report(1);
            platform_read_key();   // waits until the signal ends the program
            report(2);
        });
        EXPECT_EQ(next_report(child), 1);
        for (int tries = 0; tries < 200 && !terminal_is_raw(pty.slave); tries++)
            pause_ms(10);
        EXPECT_TRUE(terminal_is_raw(pty.slave)) << strsignal(ending);
        kill(child.pid, ending);
        std::vector<int> reports;
        int status = finish_child(child, &reports);
        EXPECT_TRUE(reports.empty()) << strsignal(ending);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == ending) << strsignal(ending);
        EXPECT_FALSE(terminal_is_raw(pty.slave)) << "terminal mode not restored on " << strsignal(ending);
    }
}

TEST(PlatformKeys, TerminalClosedMidReadAnswersEnter)
{
    // The terminal goes away while a key is awaited, in the middle of an
    // escape sequence too: what came is read, then Enter, never a block.
    const std::vector<int> nothing_came = {13, 13, 0};
    for (const char *typed : {"", "\x1b[1;"}) {
        const std::vector<int> expected =
            typed[0] == '\0' ? nothing_came : std::vector<int>{27, '[', 1};
        // The hang-up comes 20 ms after the typing, inside the sequence's
        // wait; a busy machine may not have let the child take the bytes by
        // then, and the hang-up drops them: that round is tried again.
        std::vector<int> reports;
        for (int round = 0;
             round < 10 && (round == 0 || (reports == nothing_came && expected != nothing_came));
             round++) {
            Pty pty;
            Child child = start_child(pty.slave, pty.slave, [&] {
                close(pty.master);   // the terminal's other end is the test's alone
                close(pty.slave);
                report(100);
                report(platform_read_key());
                report(platform_read_key());
                report(platform_key_waiting() ? 1 : 0);
            });
            close(pty.slave);
            pty.slave = -1;
            EXPECT_EQ(next_report(child), 100);
            send(pty.master, typed);
            pause_ms(20);
            close(pty.master);
            pty.master = -1;
            reports.clear();
            int status = finish_child(child, &reports);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        EXPECT_EQ(reports, expected) << "typed " << strlen(typed) << " bytes";
    }
}

TEST(PlatformKeys, BackgroundJobIsNeitherStoppedNorChangesTheTerminal)
{
    Pty pty;
    send(pty.master, "x");   // typed for the foreground program
    Child child = start_child(pty.slave, pty.slave, [&] {
        // Make the pty our controlling terminal, then run as a job of
        // another process group, as "program &" in a shell does.
        if (setsid() < 0 || ioctl(STDIN_FILENO, TIOCSCTTY, 0) != 0)
            _exit(4);
        signal(SIGTTOU, SIG_DFL);
        signal(SIGTTIN, SIG_DFL);
        pid_t job = fork();
        if (job == 0) {
            setpgid(0, 0);
            for (int i = 0; i < 3; i++)
                report(platform_key_waiting() ? 1 : 0);
            report(terminal_is_raw(STDIN_FILENO) ? 1 : 0);
            _exit(0);
        }
        int status = 0;
        waitpid(job, &status, WUNTRACED);
        report(WIFEXITED(status) ? 100 : 200);   // 200: the job was stopped
        if (!WIFEXITED(status))
            kill(job, SIGKILL);
    });
    std::vector<int> reports;
    finish_child(child, &reports);
    EXPECT_EQ(reports, (std::vector<int>{0, 0, 0, 0, 100}));
}

TEST(PlatformKeys, PipeGivesBytesThenEnterForEver)
{
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    int devnull = open("/dev/null", O_WRONLY);
    Child child = start_child(input[0], devnull, [&] {
        close(input[1]);
        report(platform_key_waiting() ? 1 : 0);   // writer open, nothing sent yet
        report(100);
        for (int i = 0; i < 6; i++)
            report(platform_read_key());
        report(platform_key_waiting() ? 1 : 0);   // end of input: never waiting
        report(platform_read_key());
        report(platform_read_key());
    });
    close(input[0]);
    close(devnull);
    EXPECT_EQ(next_report(child), 0);
    EXPECT_EQ(next_report(child), 100);
    send(input[1], "y\x1b[Dn\n");   // no sequence decoding on a pipe
    close(input[1]);
    std::vector<int> reports;
    int status = finish_child(child, &reports);
    EXPECT_EQ(reports, (std::vector<int>{'y', 27, '[', 'D', 'n', 13, 0, 13, 13}));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

static void ignore_signal(int) {}

TEST(PlatformKeys, SignalDuringAReadIsNotEndOfInput)
{
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    int devnull = open("/dev/null", O_WRONLY);
    Child child = start_child(input[0], devnull, [&] {
        close(input[1]);
        // A handler without SA_RESTART: the wait inside the read sees EINTR.
        struct sigaction action = {};
        action.sa_handler = ignore_signal;
        sigaction(SIGUSR1, &action, nullptr);
        report(100);
        report(platform_read_key());
    });
    close(input[0]);
    close(devnull);
    EXPECT_EQ(next_report(child), 100);
    pause_ms(50);
    kill(child.pid, SIGUSR1);
    pause_ms(50);
    send(input[1], "k");
    close(input[1]);
    std::vector<int> reports;
    finish_child(child, &reports);
    EXPECT_EQ(reports, (std::vector<int>{'k'}));
}

TEST(PlatformKeys, AbsentInputAnswersEnter)
{
    int devnull = open("/dev/null", O_RDWR);
    Child child = start_child(devnull, devnull, [&] {
        report(platform_key_waiting() ? 1 : 0);
        report(platform_read_key());
        close(STDIN_FILENO);
        report(platform_read_key_echo());
    });
    close(devnull);
    std::vector<int> reports;
    finish_child(child, &reports);
    EXPECT_EQ(reports, (std::vector<int>{0, 13, 13}));
}

TEST(PlatformKeys, StdoutFlushedBeforeAKeyRead)
{
    int input[2], output[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(pipe(output), 0);
    Child child = start_child(input[0], output[1], [&] {
        close(input[1]);
        close(output[0]);
        printf("Overwrite? (Y/n) ");   // a pipe: fully buffered
        report(platform_read_key());
    });
    close(input[0]);
    close(output[1]);
    // The question must arrive while the child still waits for its key.
    char question[64] = {0};
    struct pollfd wait_for = {output[0], POLLIN, 0};
    ASSERT_EQ(poll(&wait_for, 1, 5000), 1);
    ASSERT_GT(read(output[0], question, sizeof question - 1), 0);
    EXPECT_STREQ(question, "Overwrite? (Y/n) ");
    send(input[1], "n");
    close(input[1]);
    EXPECT_EQ(next_report(child), 'n');
    finish_child(child, nullptr);
    close(output[0]);
}
