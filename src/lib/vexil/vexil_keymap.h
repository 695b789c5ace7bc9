// Window keys as the programs know them: the virtual-key code that a key
// press reports (times 256) for an X key symbol.
#pragma once
#include <cstdint>

// Returns the virtual-key code (1-254) of an X key symbol, or 0 for a key
// that has none.
int32_t vexil_virtual_key_of(unsigned long keysym);
