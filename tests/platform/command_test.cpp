// Commands through /bin/sh or COMSPEC, shell quoting checked by the shell
// itself, the program's directory on PATH, and the no-overwrite copy.
#include "command.h"
#include "test_dir.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

// Sets COMSPEC for one test and removes it afterwards.
struct ComspecSetting {
    explicit ComspecSetting(const char *value) { setenv("COMSPEC", value, 1); }
    ~ComspecSetting() { unsetenv("COMSPEC"); }
};

TEST(PlatformCommand, ExitCodesAndSignals)
{
    unsetenv("COMSPEC");
    EXPECT_STREQ(platform_interpreter(), "/bin/sh");
    int start_error = -1;
    EXPECT_EQ(platform_run_command("true", &start_error), 0);
    EXPECT_EQ(start_error, 0);
    EXPECT_EQ(platform_run_command("exit 3", &start_error), 3);
    EXPECT_EQ(platform_run_command("no-such-command-here 2>/dev/null", &start_error), 127);
    EXPECT_EQ(platform_run_command("kill -TERM $$", &start_error), 128 + 15);
    // SIGPIPE ignored by the caller is not ignored by the command.
    signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(platform_run_command("kill -PIPE $$", &start_error), 128 + SIGPIPE);
    signal(SIGPIPE, SIG_DFL);
}

TEST(PlatformCommand, CommandsInheritNoOpenFiles)
{
    // A file the caller opened without close-on-exec (a plain fopen) must
    // not stay open in the command; standard output and error must.
    ScratchDir scratch;
    std::string path = scratch.write("input.sud", "data");
    int inherited = open(path.c_str(), O_RDONLY);
    ASSERT_GE(inherited, 3);
    std::string command = "[ ! -e /proc/$$/fd/" + std::to_string(inherited) +
                          " ] && [ -e /proc/$$/fd/1 ] && [ -e /proc/$$/fd/2 ]";
    EXPECT_EQ(platform_run_command(command.c_str(), nullptr), 0) << command;
    close(inherited);
}

static void ignore_signal(int) {}

TEST(PlatformCommand, SignalDuringTheWaitKeepsTheExitCode)
{
    // A timer signal with a handler that does not restart calls: the wait
    // for the command is interrupted and must be taken up again.
    struct sigaction action = {}, previous;
    action.sa_handler = ignore_signal;
    ASSERT_EQ(sigaction(SIGALRM, &action, &previous), 0);
    struct itimerval every_20_ms = {{0, 20000}, {0, 20000}}, stopped = {};
    ASSERT_EQ(setitimer(ITIMER_REAL, &every_20_ms, nullptr), 0);
    int start_error = -1;
    EXPECT_EQ(platform_run_command("sleep 0.2; exit 5", &start_error), 5);
    EXPECT_EQ(start_error, 0);
    setitimer(ITIMER_REAL, &stopped, nullptr);
    sigaction(SIGALRM, &previous, nullptr);
}

TEST(PlatformCommand, InterpreterThatCannotStart)
{
    ScratchDir scratch;
    int start_error = 0;
    {
        ComspecSetting comspec(scratch.file("missing-shell").c_str());
        EXPECT_EQ(platform_run_command("true", &start_error), -1);
        EXPECT_EQ(start_error, ENOENT);
    }
    std::string not_executable = scratch.write("shell", "#!/bin/sh\n");
    ASSERT_EQ(chmod(not_executable.c_str(), 0644), 0);
    {
        ComspecSetting comspec(not_executable.c_str());
        EXPECT_STREQ(platform_interpreter(), not_executable.c_str());
        EXPECT_EQ(platform_run_command("true", &start_error), -1);
        EXPECT_EQ(start_error, EACCES);
    }
    {
        ComspecSetting comspec("/bin/bash");
        EXPECT_EQ(platform_run_command("exit 4", nullptr), 4);
    }
}

TEST(PlatformCommand, QuotedPathsReachTheCommandIntact)
{
    ScratchDir scratch;
    const char *awkward[] = {"it's a plot.vxg", "$HOME `id` \"x\"; rm -rf x", "-n", "tab\there"};
    for (const char *name : awkward) {
        std::string path = scratch.file(name);
        char quoted[512];
        ASSERT_EQ(platform_quote_path(quoted, sizeof quoted, path.c_str()), 0);
        std::string command = "printf %s " + std::string(quoted) + " > " + scratch.file("out");
        ASSERT_EQ(platform_run_command(command.c_str(), nullptr), 0) << command;
        EXPECT_EQ(read_file(scratch.file("out")), path);
    }
    char quoted[16];
    ASSERT_EQ(platform_quote_path(quoted, sizeof quoted, "a b'c"), 0);
    EXPECT_STREQ(quoted, "'a b'\\''c'");
    ASSERT_EQ(platform_quote_path(quoted, sizeof quoted, ""), 0);
    EXPECT_STREQ(quoted, "''");
    char tight[4];
    EXPECT_EQ(platform_quote_path(tight, sizeof tight, "ab"), -1);
    EXPECT_STREQ(tight, "");
    EXPECT_EQ(platform_quote_path(tight, sizeof tight, "a"), 0);
    EXPECT_STREQ(tight, "'a'");
}

TEST(PlatformCommand, ProgramDirectoryJoinsPathOnce)
{
    char program[4096];
    ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
    ASSERT_GT(length, 0);
    program[length] = '\0';
    *strrchr(program, '/') = '\0';

    setenv("PATH", "/usr/bin:/bin", 1);
    ASSERT_EQ(platform_add_program_dir_to_path(), 0);
    std::string expected = std::string("/usr/bin:/bin:") + program;
    EXPECT_EQ(std::string(getenv("PATH")), expected);
    ASSERT_EQ(platform_add_program_dir_to_path(), 0);
    EXPECT_EQ(std::string(getenv("PATH")), expected);
    // The test program itself is now found by name through the shell.
    EXPECT_EQ(platform_run_command("command -v platform_tests >/dev/null", nullptr), 0);

    unsetenv("PATH");
    ASSERT_EQ(platform_add_program_dir_to_path(), 0);
    std::string extended = getenv("PATH");
    EXPECT_NE(extended.find("/bin:"), std::string::npos) << extended;   // the default path
    EXPECT_EQ(extended.substr(extended.size() - strlen(program)), program);
}

TEST(PlatformCommand, CopyNeverOverwrites)
{
    ScratchDir scratch;
    std::string content(200000, 'p');
    content[12345] = '\0';
    std::string source = scratch.write("TEMP$.VXG", content);
    std::string queued = scratch.file("plot0000.vxg");
    ASSERT_EQ(platform_copy_file_new(source.c_str(), queued.c_str()), 0);
    EXPECT_EQ(read_file(queued), content);

    // A taken name is told from other failures: the plot queue then
    // chooses another name.
    std::string existing = scratch.write("plot0001.vxg", "keep me");
    errno = 0;
    EXPECT_EQ(platform_copy_file_new(source.c_str(), existing.c_str()), -1);
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(read_file(existing), "keep me");

    std::string nowhere = scratch.file("plot0002.vxg");
    EXPECT_EQ(platform_copy_file_new(scratch.file("missing").c_str(), nowhere.c_str()), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_NE(access(nowhere.c_str(), F_OK), 0) << "no target for a missing source";
    EXPECT_EQ(platform_copy_file_new(source.c_str(), scratch.file("no/dir/x").c_str()), -1);
    EXPECT_EQ(read_file(source), content);
}

TEST(PlatformCommand, FailedCopyLeavesNoTarget)
{
    // /dev/full as target cannot be made with O_EXCL; a full disk is
    // imitated by copying a directory, whose read fails after the open.
    ScratchDir scratch;
    std::string target = scratch.file("plot0003.vxg");
    EXPECT_EQ(platform_copy_file_new(scratch.path.c_str(), target.c_str()), -1);
    EXPECT_NE(access(target.c_str(), F_OK), 0);
}
