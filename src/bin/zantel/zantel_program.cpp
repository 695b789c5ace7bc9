// ZANTEL's texts and converter as the driver frame takes them: version,
// banner, device switches (/A, /M), usage text, and the raster converter
// with its buffer release for the fatal exit.
#include "zantel_program.h"

#include <cstdio>

#include "pcl_page.h"
#include "pcl_raster.h"

static const char VERSION[] = "2.10";

static void print_usage(void)
{
    std::printf("Laserjet .VXG file plotter - Win32 Version %.4s\n\n", VERSION);
    std::printf("Usage: ZANTEL [switches] inputfilespec [switches]\n\n");
    std::printf("Switches:\n");
    std::printf("   /Pport - port = Output stream, may be a port or file. (%s)\n",
                driver_options.port.c_str());
    std::printf("   /A4    - Scale to A4 size paper. (OFF)\n");
    std::printf("   /C     - Cleanup, delete file after printing. (%s)\n",
                driver_options.cleanup ? "Yes" : "No");
    std::printf("   /Tn    - Talk level: 0=none, 1=status only, 2=verbose. (%d)\n",
                driver_options.talk_level);
    std::printf("   /Mn    - n = Laserjet model:\n");
    std::printf("               1 = All Laserjet models, no compression.\n");
    std::printf("               2 = IIp or later, PackBits compression.\n");
    std::printf("              (3)= III or later, PackBits and Delta compression.\n\n");
    driver_print_usage_notes();
}

const DriverProgram zantel_program = {
    "Laserjet .VXG file plotter - Win32 Version %.4s\n", VERSION, "AM",
    3000.0f, 2400.0f, true, false, print_usage, pcl_convert, pcl_release_buffers,
};

