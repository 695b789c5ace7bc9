// NIVARO: prints a plot metafile as PostScript. Start-up only: the program's
// texts and converter for the driver frame, which parses the command line,
// opens the files and runs the conversion.
#include <cstdio>

#include "plotdriver.h"
#include "ps_output.h"

static const char VERSION[] = "2.11";

static void print_usage(void)
{
    std::printf("PostScript .VXG file plotter - Win32 Version %.4s\n", VERSION);
    std::printf("\nUsage: NIVARO [switches] inputfilespec [switches]\n\n");
    std::printf("Switches:\n");
    std::printf("   /Pport   - port = Output stream, may be a port or file. (%s)\n",
                driver_options.port.c_str());
    std::printf("   /Linches - Line width in inches, 0.0=thinest possible. (0.002)\n");
    std::printf("   /C       - Cleanup, delete file after printing. (%s)\n",
                driver_options.cleanup ? "Yes" : "No");
    std::printf("   /Tn      - Talk level: 0=none, 1=status only, 2=verbose. (%d)\n\n",
                driver_options.talk_level);
    driver_print_usage_notes();
}

static const DriverProgram NIVARO = {
    "PostScript .VXG file plotter - Win32 Version %.4s\n", VERSION, "L",
    10.0f, 8.0f, false, false, print_usage, ps_convert, nullptr,
};

int main(int argc, char **argv)
{
    return driver_main(argc, argv, &NIVARO);
}
