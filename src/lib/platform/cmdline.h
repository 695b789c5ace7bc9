// Command-line helper shared by every program: tells a switch from a file
// name. Switch letters and values are each program's own business.
#pragma once

// Returns true when arg is a switch: it begins with '-', or it begins with
// '/' and its first component (the text up to the next '/', or the whole
// argument) does not name an existing entry of the root directory. So
// "/L900" and "/P/dev/lp0" are switches and "/home/x/ev.sud" is a file name.
// A null or empty argument is not a switch.
bool platform_is_switch(const char *arg);
