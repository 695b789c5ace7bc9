// The table from X key symbols to the virtual-key codes that the programs
// compare with (Escape 27, Left 37, Shift 16, F1 112, letters by their
// capital, digits by their character).
#include "vexil_keymap.h"

#include <X11/keysym.h>

struct KeyMapEntry {
    unsigned long keysym;
    int32_t virtual_key;
};

static const KeyMapEntry key_map[] = {
    {XK_BackSpace, 0x08}, {XK_Tab, 0x09},       {XK_ISO_Left_Tab, 0x09},
    {XK_Return, 0x0D},    {XK_KP_Enter, 0x0D},  {XK_Shift_L, 0x10},
    {XK_Shift_R, 0x10},   {XK_Control_L, 0x11}, {XK_Control_R, 0x11},
    {XK_Alt_L, 0x12},     {XK_Alt_R, 0x12},     {XK_Pause, 0x13},
    {XK_Caps_Lock, 0x14}, {XK_Escape, 0x1B},    {XK_space, 0x20},
    {XK_Prior, 0x21},     {XK_Next, 0x22},      {XK_End, 0x23},
    {XK_Home, 0x24},      {XK_Left, 0x25},      {XK_Up, 0x26},
    {XK_Right, 0x27},     {XK_Down, 0x28},      {XK_Print, 0x2C},
    {XK_Insert, 0x2D},    {XK_Delete, 0x2E},    {XK_KP_Prior, 0x21},
    {XK_KP_Next, 0x22},   {XK_KP_End, 0x23},    {XK_KP_Home, 0x24},
    {XK_KP_Left, 0x25},   {XK_KP_Up, 0x26},     {XK_KP_Right, 0x27},
    {XK_KP_Down, 0x28},   {XK_KP_Insert, 0x2D}, {XK_KP_Delete, 0x2E},
    {XK_KP_Begin, 0x0C},  {XK_Super_L, 0x5B},   {XK_Super_R, 0x5C},
    {XK_Menu, 0x5D},      {XK_KP_Multiply, 0x6A}, {XK_KP_Add, 0x6B},
    {XK_KP_Separator, 0x6C}, {XK_KP_Subtract, 0x6D}, {XK_KP_Decimal, 0x6E},
    {XK_KP_Divide, 0x6F}, {XK_Num_Lock, 0x90},  {XK_Scroll_Lock, 0x91},
    {XK_semicolon, 0xBA}, {XK_equal, 0xBB},     {XK_comma, 0xBC},
    {XK_minus, 0xBD},     {XK_period, 0xBE},    {XK_slash, 0xBF},
    {XK_grave, 0xC0},     {XK_bracketleft, 0xDB}, {XK_backslash, 0xDC},
    {XK_bracketright, 0xDD}, {XK_apostrophe, 0xDE},
};

// Letters, digits, keypad digits and function keys are worked out by range before the table is
// searched, so the table holds none of them. For example, XK_b gives 'B' (66), XK_KP_3 gives 0x63
// (99) and XK_F5 gives 0x74 (116).
int32_t vexil_virtual_key_of(unsigned long keysym)
{
    // Lower-case letters map to their capital, so a and A give the same code.
    if (keysym >= XK_a && keysym <= XK_z)
        return static_cast<int32_t>(keysym - XK_a) + 'A';
    if (keysym >= XK_A && keysym <= XK_Z)
        return static_cast<int32_t>(keysym - XK_A) + 'A';
    if (keysym >= XK_0 && keysym <= XK_9)
        return static_cast<int32_t>(keysym - XK_0) + '0';
    // Keypad digits get their own codes, 0x60 to 0x69, apart from the main row's '0' to '9'.
    if (keysym >= XK_KP_0 && keysym <= XK_KP_9)
        return static_cast<int32_t>(keysym - XK_KP_0) + 0x60; // numeric pad 0-9
    // This relies on XK_F1 to XK_F24 being consecutive key symbols; F24 gives 0x87.
    if (keysym >= XK_F1 && keysym <= XK_F24)
        return static_cast<int32_t>(keysym - XK_F1) + 0x70;   // F1 is 112
    // The table is scanned in order. Keypad navigation keys give the same codes as the main ones,
    // so XK_KP_Left and XK_Left both give 0x25.
    for (const KeyMapEntry &entry : key_map)
        if (entry.keysym == keysym)
            return entry.virtual_key;
    // Any key symbol found neither in a range nor in the table gives 0.
    return 0;
}
