// The plot window on X11: opening the display on first use, the window and
// its messages (repaint, mouse, keys, the window manager's close) and the
// events they leave in the event slot. X errors are logged, never fatal.
#include "vexil_display_list.h"
#include "vexil_keymap.h"
#include "vexil_replay.h"
#include "vexil_state.h"
#include "vexil_window.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>

#include <cstdio>

static Display *display = nullptr;
static Window plot_window = 0;
static GC pen = nullptr; // the window's drawing pen, kept between repaints
static Atom wm_protocols = 0;
static Atom wm_delete_window = 0;

static int log_x_error(Display *failing_display, XErrorEvent *error)
{
    char text[256];
    XGetErrorText(failing_display, error->error_code, text, sizeof text);
    fprintf(stderr, "X error: %s (request %d)\n", text, static_cast<int>(error->request_code));
    return 0;
}

void vexil_report_system_error(const char *message, const char *system_text)
{
    printf("%s %s\n", message, system_text);
}

// Opens the display once, on the first window of the run.
static bool connect_display(void)
{
    if (display != nullptr)
        return true;
    display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return false;
    XSetErrorHandler(log_x_error);
    wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
    wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
    return true;
}

int vexil_open_window(void)
{
    vexil_window_closed = 0;
    if (!connect_display()) {
        vexil_report_system_error("ERROR: CreateWindow() failed:", "cannot open display");
        vexil_window_closed = 1;
        return 0;
    }
    int screen = DefaultScreen(display);
    // The default size: three quarters of the screen.
    unsigned int width = static_cast<unsigned int>(DisplayWidth(display, screen)) * 3 / 4;
    unsigned int height = static_cast<unsigned int>(DisplayHeight(display, screen)) * 3 / 4;
    if (width < 2)
        width = 2;
    if (height < 2)
        height = 2;
    plot_window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height,
                                      0, BlackPixel(display, screen), WhitePixel(display, screen));
    if (plot_window == 0) {
        vexil_report_system_error("ERROR: CreateWindow() failed:", "no window");
        vexil_window_closed = 1;
        return 0;
    }
    XStoreName(display, plot_window, vexil_state.window_title);
    XClassHint class_hint;
    char class_name[] = "Vexil";
    class_hint.res_name = class_name;
    class_hint.res_class = class_name;
    XSetClassHint(display, plot_window, &class_hint);
    XSetWMProtocols(display, plot_window, &wm_delete_window, 1);
    XDefineCursor(display, plot_window, XCreateFontCursor(display, XC_crosshair));
    XSelectInput(display, plot_window,
                 ExposureMask | ButtonReleaseMask | KeyPressMask | StructureNotifyMask);
    pen = XCreateGC(display, plot_window, 0, nullptr);
    XSetForeground(display, pen, BlackPixel(display, screen));
    XSetLineAttributes(display, pen, 0, LineSolid, CapNotLast, JoinMiter);
    XMapRaised(display, plot_window);
    XFlush(display);
    vexil_state.max_x = static_cast<int32_t>(width) - 1;
    vexil_state.max_y = static_cast<int32_t>(height) - 1;
    return 1;
}

// The window is gone (closed by the user or by the end of the plot).
static void vexil_on_destroy(void)
{
    if (pen != nullptr)
        XFreeGC(display, pen);
    pen = nullptr;
    plot_window = 0;
    vexil_window_closed = 1;
}

void vexil_destroy_window(void)
{
    if (plot_window == 0)
        return;
    XDestroyWindow(display, plot_window);
    vexil_on_destroy();
    XFlush(display);
}

static void vexil_paint(void)
{
    XWindowAttributes attributes;
    if (plot_window == 0 || !XGetWindowAttributes(display, plot_window, &attributes))
        return;
    vexil_state.max_x = attributes.width - 1;
    vexil_state.max_y = attributes.height - 1;
    vexil_compute_scales();
    vexil_paint_list(display, plot_window, pen);
    XFlush(display);
}

void vexil_repaint_now(void)
{
    if (plot_window == 0)
        return;
    vexil_paint();
    XSync(display, False);
}

// Puts a mouse button or key press into the event slot; a newer event
// replaces an unread one, and a key's character replaces its key code.
static void vexil_on_input(XEvent *event)
{
    VexilState &s = vexil_state;
    if (event->type == ButtonRelease) {
        int code = event->xbutton.button == Button1 ? 1 : event->xbutton.button == Button3 ? 2 : 0;
        if (code == 0)
            return;
        s.event_code = code;
        s.event_x = static_cast<int16_t>(event->xbutton.x);
        s.event_y = static_cast<int16_t>(event->xbutton.y);
        return;
    }
#ifndef VEXIL_CHARACTER_EVENTS_ONLY
    int32_t virtual_key = vexil_virtual_key_of(XLookupKeysym(&event->xkey, 0));
    if (virtual_key != 0)
        s.event_code = static_cast<int16_t>(static_cast<uint16_t>(virtual_key << 8));
#endif
    char text[8];
    KeySym keysym = NoSymbol;
    int length = XLookupString(&event->xkey, text, sizeof text, &keysym, nullptr);
    // Delete and Alt combinations type no character.
    bool typed = length > 0 && keysym != XK_Delete && keysym != XK_KP_Delete &&
                 (event->xkey.state & Mod1Mask) == 0;
    if (typed)
        s.event_code = static_cast<signed char>(text[0]);
}

// Handles one X event of the plot window. Returns true when the window
// needs a repaint.
static bool vexil_window_proc(XEvent *event)
{
    if (plot_window == 0 || event->xany.window != plot_window)
        return false;
    switch (event->type) {
    case Expose:
        return event->xexpose.count == 0;
    case ButtonRelease:
    case KeyPress:
        vexil_on_input(event);
        return false;
    case ClientMessage:
        if (event->xclient.message_type == wm_protocols &&
            static_cast<Atom>(event->xclient.data.l[0]) == wm_delete_window)
            vexil_destroy_window();
        return false;
    case DestroyNotify:
        vexil_on_destroy();
        return false;
    default:
        return false;
    }
}

void vexil_pump_messages(void)
{
    if (display == nullptr)
        return;
    bool repaint = false;
    while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
        if (vexil_window_proc(&event))
            repaint = true;
    }
    // Exposures of one pass are served by one replay.
    if (repaint)
        vexil_paint();
}

int vexil_display_fd(void)
{
    return display != nullptr ? ConnectionNumber(display) : -1;
}
