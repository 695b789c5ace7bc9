// Printer port names, files opened with others denied, claiming by rename,
// temporary files that refuse links and non-regular files, three-digit
// exponents.
#include "numfmt.h"
#include "printer.h"
#include "sharing.h"
#include "tempfile.h"
#include "test_dir.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

// Printer index 0 stands for "lpt1". The expected device is /dev/usb/lpN when it exists, otherwise
// /dev/lpN.
static std::string lpt_device(int index)
{
    std::string usb = "/dev/usb/lp" + std::to_string(index);
    return access(usb.c_str(), F_OK) == 0 ? usb : "/dev/lp" + std::to_string(index);
}

TEST(PlatformPrinter, NameToDeviceTable)
{
    struct Case {
        const char *name;
        std::string device;   // empty: an ordinary file name
    };
    // lpt1 to lpt3 and prn map to parallel devices, com1 to com4 map to /dev/ttyS0 to /dev/ttyS3,
    // and nul maps to /dev/null, in any case and with at most one trailing colon. Any name with an
    // extension, a directory, a second colon or a number out of range is an ordinary file.
    const Case cases[] = {
        {"lpt1", lpt_device(0)}, {"LPT1:", lpt_device(0)}, {"Lpt2", lpt_device(1)},
        {"lpt3:", lpt_device(2)}, {"prn", lpt_device(0)},  {"PRN:", lpt_device(0)},
        {"com1", "/dev/ttyS0"},  {"COM4:", "/dev/ttyS3"},  {"nul", "/dev/null"},
        {"NUL:", "/dev/null"},   {"lpt4", ""},             {"lpt1.txt", ""},
        {"lpt1::", ""},          {"com5", ""},             {"lpt", ""},
        {"dir/lpt1", ""},        {":", ""},                {"", ""},
    };
    for (const Case &c : cases) {
        // "junk" shows that the device buffer is overwritten even when the function returns false:
        // it then holds an empty string.
        char device[32] = "junk";
        EXPECT_EQ(platform_printer_device(c.name, device, sizeof device), !c.device.empty()) << c.name;
        EXPECT_EQ(std::string(device), c.device) << c.name;
    }
}

TEST(PlatformPrinter, DevicesAreNeverCreatedAsFiles)
{
    ScratchDir scratch;
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(scratch.path.c_str()), 0);

    FILE *null_device = platform_open_output("NUL", "wb");
    ASSERT_NE(null_device, nullptr);
    EXPECT_GT(fputs("discarded", null_device), -1);
    EXPECT_EQ(fclose(null_device), 0);

    FILE *printer = platform_open_output("lpt3", "w");
    // A failure is required only when the printer device is absent; when it is present the open
    // may succeed.
    if (access(lpt_device(2).c_str(), F_OK) != 0) {
        EXPECT_EQ(printer, nullptr) << "a missing printer must fail";
    }
    if (printer)
        fclose(printer);
    // Whether or not the open worked, no file named after the device may appear in the current
    // directory.
    EXPECT_NE(access("lpt3", F_OK), 0) << "no file named lpt3";

    // An ordinary name opens a regular file relative to the current directory.
    FILE *file = platform_open_output("out.ps", "w");
    ASSERT_NE(file, nullptr);
    fputs("%!PS\n", file);
    fclose(file);
    EXPECT_EQ(read_file(scratch.file("out.ps")), "%!PS\n");
    ASSERT_EQ(chdir(saved), 0);
}

TEST(PlatformSharing, LockedFileCountsAsFailedOpen)
{
    ScratchDir scratch;
    std::string path = scratch.write("ev.prt", "event text\n");
    // While one exclusive open is held, any further exclusive open fails. A refused "wb" open must
    // leave the file's contents in place.
    FILE *first = platform_open_exclusive(path.c_str(), "r");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(platform_open_exclusive(path.c_str(), "r"), nullptr);
    EXPECT_EQ(platform_open_exclusive(path.c_str(), "wb"), nullptr);
    EXPECT_EQ(read_file(path), "event text\n") << "a refused \"w\" open must not empty the file";
    char line[32];
    ASSERT_NE(fgets(line, sizeof line, first), nullptr);
    EXPECT_STREQ(line, "event text\n");
    fclose(first);

    // Once the first handle is closed, "w" truncates and "a+" appends: "new" then "er" give
    // "newer".
    FILE *writer = platform_open_exclusive(path.c_str(), "w");
    ASSERT_NE(writer, nullptr);
    fputs("new", writer);
    fclose(writer);
    EXPECT_EQ(read_file(path), "new");
    FILE *appender = platform_open_exclusive(path.c_str(), "a+");
    ASSERT_NE(appender, nullptr);
    fputs("er", appender);
    fclose(appender);
    EXPECT_EQ(read_file(path), "newer");
    EXPECT_EQ(platform_open_exclusive(scratch.file("missing").c_str(), "r"), nullptr);
    // A missing file in read mode and the unknown mode "x" both give null.
    EXPECT_EQ(platform_open_exclusive(path.c_str(), "x"), nullptr);
}

TEST(PlatformSharing, ClaimByRename)
{
    ScratchDir scratch;
    std::string path = scratch.write("ev.prt", "data");
    char claimed[4096];
    // The claim renames the file to path + "." + pid + ".claimed"; for pid 1234 that is
    // "ev.prt.1234.claimed". The original name is then gone.
    ASSERT_EQ(platform_claim_file(path.c_str(), claimed, sizeof claimed), 0);
    EXPECT_EQ(std::string(claimed), path + "." + std::to_string(getpid()) + ".claimed");
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(read_file(claimed), "data");
    // Gone: someone else took it.
    EXPECT_EQ(platform_claim_file(path.c_str(), claimed, sizeof claimed), -1);
    // On failure the output buffer is set to the empty string.
    EXPECT_STREQ(claimed, "");
    // An earlier claim under the same name is never overwritten.
    scratch.write("ev.prt", "second");
    // The claimed name is already taken, so the claim fails and the earlier "data" survives.
    EXPECT_EQ(platform_claim_file(path.c_str(), claimed, sizeof claimed), -1);
    EXPECT_EQ(read_file(path + "." + std::to_string(getpid()) + ".claimed"), "data");
    char small[8];
    // Eight bytes cannot hold the claimed name, so the claim fails before renaming and "second"
    // stays under the original name.
    EXPECT_EQ(platform_claim_file(path.c_str(), small, sizeof small), -1);
    EXPECT_EQ(read_file(path), "second");
}

TEST(PlatformTempFile, DirectoryChoice)
{
    struct Case {
        const char *setting;
        const char *tmp;
        const char *tmpdir;
        const char *expected;
    };
    // Order of choice: a non-empty setting, then TMP, then TMPDIR, skipping empty or unset values.
    // With none, the result is the empty string.
    const Case cases[] = {
        {"/ini/dir", "/tmp/a", "/tmp/b", "/ini/dir"},
        {"", "/tmp/a", "/tmp/b", "/tmp/a"},
        {nullptr, nullptr, "/tmp/b", "/tmp/b"},
        {"", "", "/tmp/b", "/tmp/b"},
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case &c : cases) {
        c.tmp ? setenv("TMP", c.tmp, 1) : unsetenv("TMP");
        c.tmpdir ? setenv("TMPDIR", c.tmpdir, 1) : unsetenv("TMPDIR");
        char dir[64] = "junk";
        EXPECT_EQ(platform_temp_dir(dir, sizeof dir, c.setting), 0);
        EXPECT_STREQ(dir, c.expected);
    }
    char tiny[4];
    // "/long" needs six bytes with its terminator; four bytes give -1 and an empty string.
    EXPECT_EQ(platform_temp_dir(tiny, sizeof tiny, "/long"), -1);
    EXPECT_STREQ(tiny, "");
    unsetenv("TMP");
    unsetenv("TMPDIR");

    char path[64];
    // One slash is inserted only when the directory lacks a trailing one, and an empty directory
    // yields the bare name.
    EXPECT_EQ(platform_join_path(path, sizeof path, "/tmp", "TEMP$.VXG"), 0);
    EXPECT_STREQ(path, "/tmp/TEMP$.VXG");
    EXPECT_EQ(platform_join_path(path, sizeof path, "/tmp/", "TEMP$.VXG"), 0);
    EXPECT_STREQ(path, "/tmp/TEMP$.VXG");
    EXPECT_EQ(platform_join_path(path, sizeof path, "", "TEMP$.VXG"), 0);
    EXPECT_STREQ(path, "TEMP$.VXG");
    // "/tmp/TEMP$.VXG" needs 15 bytes, so a buffer of 10 fails and is left empty.
    EXPECT_EQ(platform_join_path(path, 10, "/tmp", "TEMP$.VXG"), -1);
    EXPECT_STREQ(path, "");
}

// An existing regular file is reopened and emptied. A symbolic link is refused with ELOOP and its
// target is left untouched, and a dangling link must not create its target.
TEST(PlatformTempFile, CreatedOnlyAsRegularFileWithoutLinks)
{
    ScratchDir scratch;
    std::string path = scratch.file("TEMP$.VXG");
    FILE *fresh = platform_create_temp_file(path.c_str());
    ASSERT_NE(fresh, nullptr);
    fputs("old plot", fresh);
    fclose(fresh);
    FILE *again = platform_create_temp_file(path.c_str());   // emptied
    ASSERT_NE(again, nullptr);
    fputs("new", again);
    fclose(again);
    EXPECT_EQ(read_file(path), "new");

    std::string victim = scratch.write("victim", "precious");
    std::string link = scratch.file("link.vxg");
    ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
    EXPECT_EQ(platform_create_temp_file(link.c_str()), nullptr);
    EXPECT_EQ(errno, ELOOP);
    EXPECT_EQ(read_file(victim), "precious");

    std::string dangling = scratch.file("dangling.vxg");
    ASSERT_EQ(symlink(scratch.file("created-through-link").c_str(), dangling.c_str()), 0);
    EXPECT_EQ(platform_create_temp_file(dangling.c_str()), nullptr);
    EXPECT_NE(access(scratch.file("created-through-link").c_str(), F_OK), 0);

    std::string fifo = scratch.file("fifo.vxg");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(platform_create_temp_file(fifo.c_str()), nullptr);   // and does not hang
    // A directory and a path whose parent is missing are refused too.
    EXPECT_EQ(platform_create_temp_file(scratch.path.c_str()), nullptr);
    EXPECT_EQ(platform_create_temp_file(scratch.file("no/dir/x").c_str()), nullptr);
}

TEST(PlatformNumbers, ThreeDigitExponents)
{
    struct Case {
        const char *format;
        double value;
        const char *expected;
    };
    // Every exponent gets three digits, and the width counts the widened text: "%10.2E" of
    // -12345.0 gives "-1.23E+004", exactly ten characters. Flags for sign, left alignment and zero
    // padding keep their effect, and "%%" stays a literal percent sign.
    const Case cases[] = {
        {"%+9.7e ", 1.5, "+1.5000000e+000 "},
        {"%+9.7e ", -0.000125, "-1.2500000e-004 "},
        {"%+18.16le ", 1.0 / 3.0, "+3.3333333333333331e-001 "},
        {"%10.2E", 1.0, " 1.00E+000"},
        {"%10.2E", -12345.0, "-1.23E+004"},
        {"%12.2E", 1.0, "   1.00E+000"},
        {"%-12.2e|", 1.0, "1.00e+000   |"},
        {"%012.2e", -1.0, "-001.00e+000"},
        {"%10.1e", 1e100, "  1.0e+100"},
        {"%e", 0.0, "0.000000e+000"},
        {"x=%e", 1e-5, "x=1.000000e-005"},
        {"%%%9.1e", 2.0, "% 2.0e+000"},
    };
    for (const Case &c : cases) {
        char out[64];
        // The return value is the length of the finished text.
        EXPECT_EQ(platform_format_exp3(out, sizeof out, c.format, c.value),
                  static_cast<int>(strlen(c.expected))) << c.format;
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    char tight[8];
    // "1.000000e+000" needs 14 bytes, so an 8-byte buffer gives -1 and an empty string.
    EXPECT_EQ(platform_format_exp3(tight, sizeof tight, "%e", 1.0), -1);
    EXPECT_STREQ(tight, "");
}
