// Outputs that may be printer ports: lpt1-lpt3 and prn, com1-com4 and nul
// name devices; any other name is an ordinary file.
#pragma once
#include <cstddef>
#include <cstdio>

// When name is a device name (lpt1-lpt3, prn = lpt1, com1-com4, nul; any
// case, optional trailing ':'), writes its device path into out and returns
// true: lptN is /dev/usb/lp(N-1) when that exists, else /dev/lp(N-1); comN is
// /dev/ttyS(N-1); nul is /dev/null. Returns false for any other name (out
// then empty). size must be at least 16.
bool platform_printer_device(const char *name, char *out, size_t size);

// Opens name for output with fopen mode ("w", "wb", "a", ...), close-on-exec.
// A device name opens its existing device, never creating a file (a missing
// device fails); any other name is opened as fopen would. Returns the stream,
// or nullptr on failure (the caller prints its own "Unable to open ... for
// output!").
FILE *platform_open_output(const char *name, const char *mode);
