// ZANTEL's description for the driver frame.
#pragma once
#include "plotdriver.h"

// Version, banner, switch letters, usage text and converter of ZANTEL.
extern const DriverProgram zantel_program;
