// ZANTEL: prints a plot metafile on a LaserJet as PCL raster graphics; also
// the plotting library's default hardcopy command. Start-up only: the frame
// parses the command line, opens the files and runs the conversion.
#include "zantel_program.h"

int main(int argc, char **argv)
{
    return driver_main(argc, argv, &zantel_program);
}
