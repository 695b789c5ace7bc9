"""NESKAR's display (/D, plot mode 1) under a private Xvfb server: each picked
trace gets a window titled Neskar whose pixels (read with xwd and netpbm's
xwdtopnm) show the red P line and the blue coda line where the reference
picker puts them, or none for a trace without pick; ESC goes on to the next
trace and the window manager's close ends the last one."""
import argparse
import functools
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import picker_reference as ref  # noqa: E402
from suds_writer import (descrip_trace, long_station_id, samples, station_id,  # noqa: E402
                         structure)
import xwindow  # noqa: E402
from checks import FAILURES, check  # noqa: E402

TIMEOUT = 15.0
RED = (255, 0, 0)
BLUE = (0, 0, 255)
xdotool = functools.partial(xwindow.xdotool, timeout=TIMEOUT)
window_pixels = functools.partial(xwindow.window_pixels, timeout=TIMEOUT)


def new_window(env, seen):
    """Waits for a visible Neskar window not in seen; returns its id or None."""
    deadline = time.time() + TIMEOUT
    while time.time() < deadline:
        found = xdotool(env, "search", "--onlyvisible", "--name", "^Neskar$").splitlines()
        fresh = [w for w in found if w not in seen]
        if fresh:
            return fresh[0]
        time.sleep(0.1)
    return None


def column_has(pixels, world_x, world_y, rgb):
    """True when rgb lies within two pixels of the world point on a 10 by 8 page."""
    width, height, data = pixels
    x = round(world_x / 10.0 * (width - 1))
    y = round((8.0 - world_y) / 8.0 * (height - 1))
    for py in range(y - 2, y + 3):
        for px in range(x - 2, x + 3):
            if 0 <= px < width and 0 <= py < height:
                at = (py * width + px) * 3
                if tuple(data[at:at + 3]) == rgb:
                    return True
    return False


def settled(env, window, probe):
    """Reads the window until probe(pixels) holds or the time is up."""
    deadline = time.time() + TIMEOUT
    pixels = window_pixels(env, window)
    while not probe(pixels) and time.time() < deadline:
        time.sleep(0.2)
        pixels = window_pixels(env, window)
    return pixels


def test_display(bin_dir, env, work):
    n = 3000
    cases = [("PICK", 400), ("NONE", 30)]
    image = b""
    for name, amplitude in cases:
        sid = station_id("XX", name, "Z")
        values = ref.burst_trace(amplitude, n=n)
        image += structure(7, descrip_trace(sid, 1.6e9, "i", n, 100.0, -500.0, 500.0,
                                            long_id=long_station_id()), samples("i", values))
    path = os.path.join(work, "display.sud")
    with open(path, "wb") as f:
        f.write(image)
    etc = os.path.join(work, "etc")
    os.mkdir(etc)
    run_env = dict(env, SUDS_ETC=etc)
    program = subprocess.Popen([os.path.join(bin_dir, "neskar"), "/D", path], env=run_env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    result = ref.pick(ref.burst_trace(400, n=n), 100.0)
    p_x, coda_x = result["onset"] * 10.0 / n, result["coda"] * 10.0 / n

    first = new_window(env, set())
    check(first is not None, "first trace shows a Neskar window")
    if first is None:
        program.kill()
        return
    pixels = settled(env, first, lambda p: column_has(p, p_x, 5.0, RED))
    check(column_has(pixels, p_x, 5.0, RED), "red P line at the onset")
    check(column_has(pixels, coda_x, 5.0, BLUE), "blue coda line at the coda end")
    xdotool(env, "windowfocus", "--sync", first)
    xdotool(env, "key", "--window", first, "Escape")

    second = new_window(env, {first})
    check(second is not None, "ESC goes on to the second trace")
    if second is not None:
        pixels = settled(env, second, lambda p: column_has(p, 0.05, 6.0, (0, 0, 0)))
        check(column_has(pixels, 0.05, 6.0, (0, 0, 0)), "second window shows its waveform")
        check(not column_has(pixels, p_x, 5.0, RED) and not column_has(pixels, coda_x, 5.0, BLUE),
              "no P or coda line without a pick")
        subprocess.run([os.path.join(bin_dir, "x_close_window"), second], env=env,
                       timeout=TIMEOUT)
    try:
        out, err = program.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        program.kill()
        out, err = program.communicate()
    check(program.returncode == 0, "closing the last window ends the run: %r" % err)
    check(b"Picking...\nSaving phase data...\n" in out, "no result lines with /D: %r" % out)
    check(len(open(path, "rb").read()) == len(image) + 2 * 92, "P and coda saved after display")


def test_file_replaced_during_display(bin_dir, env, work):
    """A file renamed over the input while the picks are shown is not the
    file the run holds: the picks are not appended to it. The run ends with
    the ERROR naming the file, exit 1; the replacement and the file held (a
    second link keeps it) are both left byte for byte."""
    n = 3000
    image = structure(7, descrip_trace(station_id("XX", "PICK", "Z"), 1.6e9, "i", n, 100.0,
                                       -500.0, 500.0, long_id=long_station_id()),
                      samples("i", ref.burst_trace(400, n=n)))
    other = structure(7, descrip_trace(station_id("XX", "OTHER", "Z"), 1.6e9, "i", n, 100.0,
                                       -500.0, 500.0, long_id=long_station_id()),
                      samples("i", [0] * n))
    path = os.path.join(work, "replaced.sud")
    held = path + ".held"
    replacement = path + ".new"
    for name, data in ((path, image), (replacement, other)):
        with open(name, "wb") as f:
            f.write(data)
    os.link(path, held)
    run_env = dict(env, SUDS_ETC=os.path.join(work, "etc"))
    program = subprocess.Popen([os.path.join(bin_dir, "neskar"), "/D", path], env=run_env,
                               stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               stderr=subprocess.PIPE)
    window = new_window(env, set())
    check(window is not None, "replaced: the trace shows a Neskar window")
    if window is None:
        program.kill()
        program.communicate()
        return
    os.replace(replacement, path)
    subprocess.run([os.path.join(bin_dir, "x_close_window"), window], env=env, timeout=TIMEOUT)
    try:
        out, _ = program.communicate(timeout=TIMEOUT)
    except subprocess.TimeoutExpired:
        program.kill()
        out, _ = program.communicate()
    message = ("ERROR: File in use by another program: %s\n" % path).encode()
    check(program.returncode == 1 and message in out, "replaced: refused: %r" % out)
    check(open(path, "rb").read() == other, "replaced: the replacement is left as it was")
    check(open(held, "rb").read() == image, "replaced: the held file is left as it was")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    bin_dir = parser.parse_args().bin
    server, display = xwindow.start_xvfb(timeout=TIMEOUT)
    try:
        env = dict(os.environ, DISPLAY=display)
        with tempfile.TemporaryDirectory() as work:
            test_display(bin_dir, env, work)
            test_file_replaced_during_display(bin_dir, env, work)
    finally:
        server.kill()
        server.wait()
    print("%d failures" % len(FAILURES))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
