// Console keys from standard input. A terminal is switched once to
// non-canonical no-echo mode and restored at exit and on SIGINT, SIGTERM and
// SIGHUP; its escape sequences become the Win32 pair 0 + scan code. Pipes and
// files give their bytes as they come, and Enter for ever at their end.
#include "keys.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// Text after ESC of the function and cursor keys that xterm, the Linux
// console and VT terminals send, with the scan code each stands for.
struct KeySequence {
    const char *text;
    int scan_code;
};

static const KeySequence key_sequences[] = {
    {"OP", 59},   {"OQ", 60},   {"OR", 61},   {"OS", 62},
    {"[11~", 59}, {"[12~", 60}, {"[13~", 61}, {"[14~", 62}, {"[15~", 63},
    {"[17~", 64}, {"[18~", 65}, {"[19~", 66}, {"[20~", 67}, {"[21~", 68},
    {"[23~", 133}, {"[24~", 134},
    {"[[A", 59},  {"[[B", 60},  {"[[C", 61},  {"[[D", 62},  {"[[E", 63},
    {"[A", 72},   {"[B", 80},   {"[C", 77},   {"[D", 75},   {"[H", 71},   {"[F", 79},
    {"OA", 72},   {"OB", 80},   {"OC", 77},   {"OD", 75},   {"OH", 71},   {"OF", 79},
    {"[1~", 71},  {"[7~", 71},  {"[4~", 79},  {"[8~", 79},
    {"[2~", 82},  {"[3~", 83},  {"[5~", 73},  {"[6~", 81},
};

// Milliseconds that tell a lone ESC from the start of a sequence.
static const int ESCAPE_WAIT_MS = 50;
// Longest sequence text looked at; a longer one is dropped.
static const int MAX_SEQUENCE = 16;
// Marks a pending code as the scan code of an extended key (never echoed).
static const int SCAN_FLAG = 0x100;

static bool keys_ready = false;
static bool input_is_terminal = false;
static bool input_ended = false;
// Read by the signal handler, so of a type that a signal cannot see half
// written; saved_terminal is complete before it is set.
static volatile sig_atomic_t terminal_changed = 0;
static struct termios saved_terminal;

static int pending_codes[MAX_SEQUENCE + 2];
static int pending_count = 0;
static int pending_next = 0;

// Sets a terminal mode with SIGTTOU blocked, so that a program that was
// sent to the background is not stopped by it (at exit, above all).
static void set_terminal_mode(const struct termios *mode)
{
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGTTOU);
    sigprocmask(SIG_BLOCK, &block, &previous);
    tcsetattr(STDIN_FILENO, TCSANOW, mode);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

static void restore_terminal(void)
{
    if (terminal_changed)
        set_terminal_mode(&saved_terminal);
}

// Uses only async-signal-safe calls (sigprocmask, tcsetattr, signal,
// raise). The raised signal stays blocked until the handler returns, then
// ends the program with its default action, so the exit status names it.
static void restore_terminal_on_signal(int signal_number)
{
    restore_terminal();
    signal(signal_number, SIG_DFL);
    raise(signal_number);
}

// Restores the terminal on a signal whose default action ends the program;
// a handler the program set itself is left alone.
static void catch_ending_signal(int signal_number)
{
    struct sigaction current;
    if (sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL)
        return;
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = restore_terminal_on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(signal_number, &action, nullptr);
}

// True when the terminal belongs to another process group (the program runs
// as a background job): reading it would stop the program, and its mode is
// the foreground program's business.
static bool terminal_in_background(void)
{
    if (!input_is_terminal)
        return false;
    pid_t owner = tcgetpgrp(STDIN_FILENO);
    return owner > 0 && owner != getpgrp();
}

// Puts the terminal in no-echo, non-canonical mode once, as soon as the
// program holds it in the foreground.
static void prepare_keys(void)
{
    if (!keys_ready) {
        keys_ready = true;
        input_is_terminal = isatty(STDIN_FILENO) != 0;
    }
    if (!input_is_terminal || terminal_changed || terminal_in_background())
        return;
    if (tcgetattr(STDIN_FILENO, &saved_terminal) != 0)
        return;
    struct termios raw = saved_terminal;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    // The handlers come first, so that no signal finds the mode changed
    // without a way back.
    terminal_changed = 1;
    atexit(restore_terminal);
    catch_ending_signal(SIGINT);
    catch_ending_signal(SIGTERM);
    catch_ending_signal(SIGHUP);
    set_terminal_mode(&raw);
}

static void push_code(int code)
{
    if (pending_count < static_cast<int>(sizeof pending_codes / sizeof pending_codes[0]))
        pending_codes[pending_count++] = code;
}

static int pop_code(void)
{
    int code = pending_codes[pending_next++];
    if (pending_next == pending_count)
        pending_next = pending_count = 0;
    return code;
}

// Reads one byte of standard input, waiting at most timeout_ms (-1: no
// limit). Returns the byte, -1 when the time ran out, -2 at end of input or
// on an error (input_ended is then set).
static int read_input_byte(int timeout_ms)
{
    for (;;) {
        struct pollfd input = {STDIN_FILENO, POLLIN, 0};
        int ready = poll(&input, 1, timeout_ms);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0)
            return -1;
        if (ready < 0 || (input.revents & POLLNVAL)) {
            input_ended = true;
            return -2;
        }
        unsigned char byte;
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got != 1) {
            input_ended = true;
            return -2;
        }
        return byte;
    }
}

// Looks up a complete sequence text; modifier parameters (";5" of Ctrl) are
// ignored, so Ctrl-Left reads as Left. Returns the scan code or 0.
static int scan_code_of(const char *text)
{
    char plain[MAX_SEQUENCE + 1];
    size_t length = 0;
    bool skipping = false;
    size_t text_length = strlen(text);
    for (size_t i = 0; i < text_length; i++) {
        bool last = i + 1 == text_length;
        if (text[i] == ';' && !last)
            skipping = true;
        if (!skipping || last)
            plain[length++] = text[i];
    }
    plain[length] = '\0';
    if (length == 3 && plain[0] == '[' && plain[1] == '1' && plain[2] >= 'A' && plain[2] <= 'Z') {
        plain[1] = plain[2];   // "[1;5D" is "[D" with Ctrl
        plain[2] = '\0';
    }
    for (const KeySequence &sequence : key_sequences) {
        if (strcmp(sequence.text, plain) == 0)
            return sequence.scan_code;
    }
    return 0;
}

// Called after an ESC from a terminal: queues ESC alone, the pair 0 + scan
// code of a known sequence, nothing for an unknown one, or ESC followed by
// the bytes of a sequence that stopped half way.
static void decode_escape(void)
{
    int first = read_input_byte(ESCAPE_WAIT_MS);
    if (first < 0) {
        push_code(PLATFORM_KEY_ESC);
        return;
    }
    if (first != '[' && first != 'O') {
        push_code(PLATFORM_KEY_ESC);
        push_code(first == '\n' || first == '\r' ? PLATFORM_KEY_ENTER : first);
        return;
    }
    char text[MAX_SEQUENCE + 1];
    int length = 0;
    text[length++] = static_cast<char>(first);
    bool complete = false;
    while (length < MAX_SEQUENCE) {
        int byte = read_input_byte(ESCAPE_WAIT_MS);
        if (byte < 0)
            break;
        text[length++] = static_cast<char>(byte);
        bool linux_function_key = length == 2 && first == '[' && byte == '[';
        if (linux_function_key)
            continue;
        if (first == 'O' || (byte >= 0x40 && byte <= 0x7e)) {
            complete = true;
            break;
        }
    }
    text[length] = '\0';
    if (!complete) {
        if (length < MAX_SEQUENCE) {
            push_code(PLATFORM_KEY_ESC);
            for (int i = 0; i < length; i++)
                push_code(static_cast<unsigned char>(text[i]));
        }
        return;   // an endless sequence is dropped
    }
    int scan_code = scan_code_of(text);
    if (scan_code != 0) {
        push_code(0);
        push_code(scan_code | SCAN_FLAG);
    }
}

// Reads one byte (waiting when timeout_ms is -1) and queues the key(s) it
// starts. Returns false when nothing came or the input ended.
static bool take_input(int timeout_ms)
{
    int byte = read_input_byte(timeout_ms);
    if (byte < 0)
        return false;
    if (byte == '\n' || byte == '\r')
        push_code(PLATFORM_KEY_ENTER);
    else if (byte == PLATFORM_KEY_ESC && input_is_terminal)
        decode_escape();
    else
        push_code(byte);
    return true;
}

bool platform_key_waiting(void)
{
    prepare_keys();
    if (terminal_in_background())
        return pending_count > 0;
    while (pending_count == 0 && !input_ended) {
        if (!take_input(0))
            break;
    }
    return pending_count > 0;
}

static int read_key(bool echo)
{
    prepare_keys();
    fflush(stdout);
    while (pending_count == 0) {
        if (input_ended || !take_input(-1))
            return PLATFORM_KEY_ENTER;   // end of input answers as Enter
    }
    int code = pop_code();
    if (code & SCAN_FLAG)
        return code & ~SCAN_FLAG;
    if (echo && code >= 32 && code <= 126) {
        fputc(code, stdout);
        fflush(stdout);
    }
    return code;
}

int platform_read_key(void)
{
    return read_key(false);
}

int platform_read_key_echo(void)
{
    return read_key(true);
}

bool platform_input_ended(void)
{
    return input_ended;
}
