// Console keys read from standard input, one key at a time. On a terminal the
// function and cursor keys read as the Win32 pair: 0, then the scan code.
// From a pipe or file the bytes come as they are; at end of input Enter.
#pragma once

// Key codes that programs compare with.
constexpr int PLATFORM_KEY_ENTER = 13;
constexpr int PLATFORM_KEY_ESC = 27;
// Ctrl-D: in the terminal's key mode it arrives as this key, not as the end
// of input that it is in a line typed to a shell.
constexpr int PLATFORM_KEY_CTRL_D = 4;

// Scan codes (second code after 0) of the extended keys.
constexpr int PLATFORM_SCAN_F1 = 59;   // F1..F10 are 59..68
constexpr int PLATFORM_SCAN_F10 = 68;
constexpr int PLATFORM_SCAN_F11 = 133;
constexpr int PLATFORM_SCAN_F12 = 134;
constexpr int PLATFORM_SCAN_HOME = 71;
constexpr int PLATFORM_SCAN_UP = 72;
constexpr int PLATFORM_SCAN_PGUP = 73;
constexpr int PLATFORM_SCAN_LEFT = 75;
constexpr int PLATFORM_SCAN_RIGHT = 77;
constexpr int PLATFORM_SCAN_END = 79;
constexpr int PLATFORM_SCAN_DOWN = 80;
constexpr int PLATFORM_SCAN_PGDN = 81;
constexpr int PLATFORM_SCAN_INS = 82;
constexpr int PLATFORM_SCAN_DEL = 83;

// Returns true when a key can be read without blocking. Never blocks longer
// than the 50 ms that tells a lone ESC from a key sequence. At end of input
// (or with no standard input at all) no key is ever waiting. The first call
// of any key function puts a terminal in no-echo, non-canonical mode until
// exit (restored at exit and on SIGINT, SIGTERM and SIGHUP). A program
// running as a background job of its terminal sees no key waiting and leaves
// the terminal's mode alone.
bool platform_key_waiting(void);

// Flushes stdout, then reads one key without echo, waiting for it. Returns
// the key code 1-255 (Enter is 13, also when it arrives as '\n'); for a
// function or cursor key returns 0 and the next call returns its scan code.
// At end of input, or on a read error, returns 13 (Enter).
int platform_read_key(void);

// As platform_read_key, but echoes a printable key (32-126) to stdout.
int platform_read_key_echo(void);

// True once a key read has met the end of standard input (or a read error):
// the Enter it returned then, and every key read after, was no key typed.
bool platform_input_ended(void);
