// MIRTANO: prints a plot metafile as HPGL or HPGL/2. Start-up only: the
// program's texts and converter for the driver frame.
#include <cstdio>

#include "hpgl_output.h"
#include "plotdriver.h"

// Printed with %.4s, so at most four characters of it appear in the banner.
static const char VERSION[] = "2.10";

static void print_usage(void)
{
    std::printf("HPGL and HPGL/2 .VXG file plotter - Win32 Version %.4s\n", VERSION);
    std::printf("\nUsage: MIRTANO [switches] inputfilespec [switches]\n\n");
    std::printf("Switches:\n");
    std::printf("   /2     - Generate HPGL/2 output for Laserjet III or later. (OFF)\n");
    std::printf("   /Wn    - Pen width in mm. (finest possible, 0.0)\n");
    std::printf("   /R     - Rotate plot 90 degrees. (OFF)\n");
    // The defaults in parentheses are read from driver_options when the usage is printed.
    std::printf("   /Pport - port = Output stream, may be a port or file. (%s)\n",
                driver_options.port.c_str());
    std::printf("   /C     - Cleanup, delete file after printing. (%s)\n",
                driver_options.cleanup ? "Yes" : "No");
    std::printf("   /Tn    - Talk level: 0=none, 1=status only, 2=verbose. (%d)\n\n",
                driver_options.talk_level);
    driver_print_usage_notes();
}

// Hands driver_main the banner, the version, the usage printer and hpgl_convert as the converter,
// along with this program's settings for the frame.
static const DriverProgram MIRTANO = {
    "HPGL and HPGL/2 .VXG file plotter - Win32 Version %.4s\n", VERSION, "2RW",
    10160.0f, 8128.0f, false, true, print_usage, hpgl_convert, nullptr,
};

int main(int argc, char **argv)
{
    // Switch handling, input and the conversion all run inside driver_main, and its result is the
    // exit status.
    return driver_main(argc, argv, &MIRTANO);
}
