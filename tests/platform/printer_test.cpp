// Printer port names mapped to their devices, and devices never created as
// files.
#include "printer.h"
#include "test_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// Picks /dev/usb/lpN when it exists on this machine, else /dev/lpN. The expected device thus
// follows the hardware the test runs on. lpt1 is index 0.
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
    // Names match in any case with at most one trailing colon. lpt1 to lpt3 and prn (as lpt1),
    // com1 to com4 and nul map to devices. A suffix, a directory part, a second colon or a number
    // out of range leaves an ordinary file name.
    const Case cases[] = {
        {"lpt1", lpt_device(0)}, {"LPT1:", lpt_device(0)}, {"Lpt2", lpt_device(1)},
        {"lpt3:", lpt_device(2)}, {"prn", lpt_device(0)},  {"PRN:", lpt_device(0)},
        {"com1", "/dev/ttyS0"},  {"COM4:", "/dev/ttyS3"},  {"nul", "/dev/null"},
        {"NUL:", "/dev/null"},   {"lpt4", ""},             {"lpt1.txt", ""},
        {"lpt1::", ""},          {"com5", ""},             {"lpt", ""},
        {"dir/lpt1", ""},        {":", ""},                {"", ""},
    };
    for (const Case &c : cases) {
        // "junk" shows that a name that is no device clears the buffer to empty.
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
    // Even the null device is opened close-on-exec.
    EXPECT_NE(fcntl(fileno(null_device), F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_EQ(fclose(null_device), 0);

    FILE *printer = platform_open_output("lpt3", "w");
    // The open must fail only when the device node is absent. Either way no file named lpt3 may
    // appear in the current directory.
    if (access(lpt_device(2).c_str(), F_OK) != 0) {
        EXPECT_EQ(printer, nullptr) << "a missing printer must fail";
    }
    if (printer)
        fclose(printer);
    EXPECT_NE(access("lpt3", F_OK), 0) << "no file named lpt3";

    FILE *file = platform_open_output("out.ps", "w");
    ASSERT_NE(file, nullptr);
    EXPECT_NE(fcntl(fileno(file), F_GETFD) & FD_CLOEXEC, 0) << "the file would leak into commands";
    fputs("%!PS\n", file);
    fclose(file);
    EXPECT_EQ(read_file(scratch.file("out.ps")), "%!PS\n");
    ASSERT_EQ(chdir(saved), 0);
}
