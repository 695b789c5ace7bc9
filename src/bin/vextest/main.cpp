// VEXTEST: exercises the plotting library with a test sheet and the cursor.
// No arguments, no banner; the library reads vexil.ini in the current
// directory.
#include "vextest.h"

#include "vexil.h"

int main(void)
{
    if (vexil_init("vexil.ini") == 0)
        return 1;
    vexil_window(0.0f, 0.0f, 10.0f, 8.0f);
    return run_test_passes();
}
