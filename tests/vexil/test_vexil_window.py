"""Window tests of the Vexil plotting library under a private Xvfb server:
clicks and keys come back through gcursor with their codes and world
positions, the window's pixels (read with xwd and netpbm's xwdtopnm) show the
drawn lines and fill, a resize rescales, and the window manager's close ends
the waits. VEXTEST's window reports characters and clicks only. Console keys
are tested through a pseudo-terminal and through a pipe."""
import argparse
import functools
import os
import pty
import select
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import xwindow  # noqa: E402
from checks import FAILURES, check  # noqa: E402

TIMEOUT = 10.0
xdotool = functools.partial(xwindow.xdotool, timeout=TIMEOUT)
window_pixels = functools.partial(xwindow.window_pixels, timeout=TIMEOUT)


class Program:
    """A program under test whose output lines are read with a timeout."""

    def __init__(self, args, env, cwd=None, stdin=subprocess.PIPE):
        self.process = subprocess.Popen(args, stdin=stdin, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, env=env, cwd=cwd)
        self.buffer = b""

    def read_until(self, text, timeout=TIMEOUT):
        deadline = time.time() + timeout
        marker = text.encode()
        while marker not in self.buffer and time.time() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], 0.2)
            if ready:
                chunk = os.read(self.process.stdout.fileno(), 4096)
                if not chunk:
                    break
                self.buffer += chunk
        found = marker in self.buffer
        if found:
            head, _, self.buffer = self.buffer.partition(marker)
            return head.decode("latin-1") + text
        return None

    def line_after(self, prefix):
        if self.read_until(prefix) is None:
            return None
        rest = self.read_until("\n")
        return rest[:-1] if rest is not None else None

    def finish(self):
        try:
            code = self.process.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.process.kill()
            code = None
        return code


def find_window(env, title):
    found = xdotool(env, "search", "--sync", "--onlyvisible", "--name", title)
    return found.splitlines()[0] if found else None


def settled_pixels(env, window, x, y, rgb):
    """Reads the window until the pixel near (x, y) shows rgb (the repaint
    happens inside the program's waiting call), or the time is up."""
    deadline = time.time() + TIMEOUT
    pixels = window_pixels(env, window)
    while not has_colour(pixels, x, y, rgb) and time.time() < deadline:
        time.sleep(0.1)
        pixels = window_pixels(env, window)
    return pixels


def has_colour(pixels, x, y, rgb, reach=1):
    width, height, data = pixels
    for dy in range(-reach, reach + 1):
        for dx in range(-reach, reach + 1):
            px, py = x + dx, y + dy
            if 0 <= px < width and 0 <= py < height:
                at = (py * width + px) * 3
                if tuple(data[at:at + 3]) == rgb:
                    return True
    return False


def event_line(program):
    line = program.line_after("event ")
    if line is None:
        return None
    code, x, y = line.split()
    return int(code), float(x), float(y)


def test_probe_window(bin_dir, env):
    probe = Program([os.path.join(bin_dir, "vexil_probe"), "lines", "gcursor"], env)
    size = probe.line_after("window ")
    check(size is not None, "probe opened its window")
    if size is None:
        probe.process.kill()
        return
    max_x, max_y = (int(v) for v in size.split())
    window = find_window(env, "Vexil Probe")
    check(window is not None, "window found by its title")
    # Pixels: the red diagonal from (1, 1) to (9, 7), the blue line y = 4,
    # the green fill 4..6 by 6..7, white elsewhere.
    sx, sy = max_x / 10.0, max_y / 8.0
    def pixel(x, y):
        return int(x * sx), max_y - int(y * sy)
    pixels = settled_pixels(env, window, *pixel(3.0, 2.5), (255, 0, 0))
    check(has_colour(pixels, *pixel(3.0, 2.5), (255, 0, 0)), "red diagonal drawn")
    check(has_colour(pixels, *pixel(7.0, 5.5), (255, 0, 0)), "red diagonal drawn further on")
    check(has_colour(pixels, *pixel(2.0, 4.0), (0, 0, 255)), "blue line drawn")
    check(has_colour(pixels, *pixel(5.0, 6.5), (0, 255, 0), reach=0), "green fill drawn")
    check(has_colour(pixels, *pixel(2.0, 7.0), (255, 255, 255), reach=0), "background white")

    # A click at the client centre is the world point (5, 4).
    xdotool(env, "mousemove", "--window", window, str(max_x // 2), str(max_y // 2), "click", "1")
    event = event_line(probe)
    expected = (1, (max_x // 2) / sx, (max_y - max_y // 2) / sy)
    check(event is not None and event[0] == 1 and abs(event[1] - expected[1]) < 1e-3
          and abs(event[2] - expected[2]) < 1e-3, "left click: %s, expected %s" % (event, expected))
    xdotool(env, "mousemove", "--window", window, "0", str(max_y), "click", "3")
    event = event_line(probe)
    check(event is not None and event[:3] == (2, 0.0, 0.0), "right click at the lower left: %s" % (event,))

    # Keys: a character replaces its key code; keys without one keep it, so
    # Shift+a reports the Shift key (4096), then "A".
    xdotool(env, "windowfocus", "--sync", window)
    for key, codes in (("a", [97]), ("shift+a", [4096, 65]), ("Escape", [27]), ("Return", [13]),
                       ("Left", [37 * 256]), ("F1", [112 * 256]), ("Delete", [46 * 256]),
                       ("eacute", [-23])):
        xdotool(env, "key", key)
        events = [event_line(probe) for _ in codes]
        check(all(e is not None and e[1] == -1.0 for e in events)
              and [e[0] for e in events] == codes, "key %s gives %s: %s" % (key, codes, events))

    # A resize rescales x and y independently.
    xdotool(env, "windowsize", "--sync", window, "401", "201")
    pixels = settled_pixels(env, window, 80, 100, (0, 0, 255))
    xdotool(env, "mousemove", "--window", window, "200", "100", "click", "1")
    event = event_line(probe)
    check(event is not None and event[0] == 1 and abs(event[1] - 5.0) < 1e-3 and abs(event[2] - 4.0) < 1e-3,
          "click after resize: %s" % (event,))
    check(pixels[0] == 401 and has_colour(pixels, 80, 100, (0, 0, 255)), "repainted to the new size")

    # The window manager's close ends the wait with 0; the plot then ends.
    subprocess.run([os.path.join(bin_dir, "x_close_window"), window], env=env, timeout=TIMEOUT)
    event = event_line(probe)
    check(event is not None and event[0] == 0, "close gives 0: %s" % (event,))
    check(probe.read_until("ended\n") is not None and probe.finish() == 0, "probe ends after the close")


def test_rotated_window(bin_dir, env):
    """Rotated display: world x runs down the window, world y across it."""
    probe = Program([os.path.join(bin_dir, "vexil_probe"), "lines", "rotated"], env)
    size = probe.line_after("window ")
    window = find_window(env, "Vexil Probe")
    check(size is not None and window is not None, "rotated probe window")
    if size is None or window is None:
        probe.process.kill()
        return
    max_x, max_y = (int(v) for v in size.split())
    scale_x, scale_y = max_y / 10.0, max_x / 8.0
    pixels = settled_pixels(env, window, int(4 * scale_y), int(2 * scale_x), (0, 0, 255))
    # The blue line y = 4 stands upright at column 4 * scale y.
    check(has_colour(pixels, int(4 * scale_y), int(2 * scale_x), (0, 0, 255)), "rotated blue line")
    check(has_colour(pixels, int(4 * scale_y), int(8 * scale_x), (0, 0, 255)), "rotated blue line further down")
    xdotool(env, "mousemove", "--window", window, "100", "50", "click", "1")
    event = event_line(probe)
    check(event is not None and event[0] == 1 and abs(event[1] - 50 / scale_x) < 1e-3
          and abs(event[2] - 100 / scale_y) < 1e-3, "rotated click: %s" % (event,))
    subprocess.run([os.path.join(bin_dir, "x_close_window"), window], env=env, timeout=TIMEOUT)
    check(probe.read_until("ended\n") is not None and probe.finish() == 0, "rotated probe ends")


def vextest_event(program):
    """The next event line of VEXTEST, which ends without a newline."""
    if program.read_until("gcursor(") is None:
        return None
    head = program.read_until("'")
    tail = program.read_until("'")
    return head + tail if head is not None and tail is not None else None


def test_vextest_window(bin_dir, env, work):
    vextest = Program([os.path.join(bin_dir, "vextest")], env, cwd=work)
    vextest.process.stdin.write(b"1")
    vextest.process.stdin.flush()
    window = find_window(env, "Vexil Test Harness")
    check(window is not None, "vextest window found")
    if window is None:
        vextest.process.kill()
        return
    time.sleep(0.3)
    xdotool(env, "windowfocus", "--sync", window)
    xdotool(env, "key", "Left")  # no character: no event in the harness
    xdotool(env, "key", "a")
    line = vextest_event(vextest)
    check(line == "x=5.000000, y=4.000000), key=0x61 'a'", "vextest key line: %r" % line)
    geometry = xdotool(env, "getwindowgeometry", window)
    width, height = (int(v) for v in geometry.split("Geometry: ")[1].split("x"))
    xdotool(env, "mousemove", "--window", window, str((width - 1) // 2), str((height - 1) // 2), "click", "1")
    line = vextest_event(vextest)
    check(line is not None and line.endswith("key=0x01 '.'") and "x=5.0" in line, "vextest click line: %r" % line)
    max_x, max_y = width - 1, height - 1
    pixels = settled_pixels(env, window, max_x // 2, 0, (0, 0, 255))
    # The blue frame and the black relative box of the sheet.
    check(has_colour(pixels, max_x // 2, 0, (0, 0, 255)), "vextest frame drawn")
    check(has_colour(pixels, int(0.5 * max_x / 10), max_y // 2, (0, 0, 0)), "vextest box drawn")
    xdotool(env, "key", "Escape")
    line = vextest_event(vextest)
    check(line is not None and line.endswith("key=0x1B '.'"), "vextest escape line: %r" % line)
    check(vextest.finish() == 0, "vextest ends with 0 after Escape")


def test_console_keys(bin_dir):
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    probe_args = [os.path.join(bin_dir, "vexil_probe"), "console", "wait"]
    # Through a pseudo-terminal: escape sequences become 0 + scan code.
    master, slave = pty.openpty()
    probe = Program(probe_args, env, stdin=slave)
    os.close(slave)
    keys = [(b"a", 97), (b"\x1bOP", 59 * 256), (b"\x1b[D", 75 * 256), (b"\x1b", 27), (b"\r", 13)]
    for sequence, code in keys:
        os.write(master, sequence)
        event = event_line(probe)
        check(event is not None and event[0] == code, "terminal key %r gives %d: %s" % (sequence, code, event))
    os.close(master)
    check(probe.read_until("ended\n") is not None, "probe ends when the terminal closes")
    probe.finish()
    # Through a pipe: bytes as they come; at the end of input no key waits.
    probe = Program(probe_args, env)
    probe.process.stdin.write(b"a\x00;")
    probe.process.stdin.close()
    first, second = event_line(probe), event_line(probe)
    check(first is not None and second is not None and (first[0], second[0]) == (97, 59 * 256),
          "piped keys: %s %s" % (first, second))
    check(probe.read_until("ended\n") is not None and probe.finish() == 0, "probe ends at the end of input")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    bin_dir = parser.parse_args().bin
    test_console_keys(bin_dir)
    server, display = xwindow.start_xvfb(timeout=TIMEOUT)
    try:
        env = dict(os.environ)
        env["DISPLAY"] = display
        test_probe_window(bin_dir, env)
        test_rotated_window(bin_dir, env)
        work = os.getcwd()
        test_vextest_window(bin_dir, env, work)
    finally:
        server.kill()
        server.wait()
    print("%d failure(s)" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
