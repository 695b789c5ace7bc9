"""Shared test helper for the window tests: starts a private Xvfb server on a
free display, runs xdotool against it, and reads a window's pixels back with
xwd and netpbm's xwdtopnm."""
import os
import select
import subprocess
import time


def start_xvfb(screen="1066x853x24", timeout=10.0):
    """Starts Xvfb on a free display and waits until it answers a client;
    returns (process, display name)."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen,
                               "-nolisten", "tcp"], pass_fds=(write_end,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.time() + timeout
    while not number.endswith(b"\n") and time.time() < deadline:
        ready, _, _ = select.select([read_end], [], [], 0.5)
        if ready:
            chunk = os.read(read_end, 16)
            if not chunk:
                break
            number += chunk
    os.close(read_end)
    if not number.strip():
        server.kill()
        raise RuntimeError("Xvfb did not start")
    display = ":" + number.decode().strip()
    # On a busy machine a client that connects right after the server has
    # named its display is now and then refused; the first program of a
    # test must not be that client.
    ready_env = dict(os.environ, DISPLAY=display)
    while subprocess.run(["xdotool", "getdisplaygeometry"], env=ready_env,
                         capture_output=True).returncode != 0:
        if time.time() >= deadline:
            server.kill()
            raise RuntimeError("Xvfb does not answer")
        time.sleep(0.05)
    return server, display


def xdotool(env, *args, timeout=10.0):
    """Runs xdotool with args on the display of env; returns its output."""
    return subprocess.run(["xdotool", *args], env=env, capture_output=True, timeout=timeout,
                          text=True).stdout.strip()


def window_pixels(env, window, timeout=10.0):
    """Returns (width, height, rgb bytes) of the window, read with xwd and xwdtopnm."""
    xwd = subprocess.run(["xwd", "-silent", "-id", window], env=env, capture_output=True,
                         timeout=timeout).stdout
    ppm = subprocess.run(["xwdtopnm"], input=xwd, capture_output=True, timeout=timeout).stdout
    fields, offset = [], 0
    while len(fields) < 4:  # magic, width, height, maxval
        while ppm[offset:offset + 1].isspace():
            offset += 1
        end = offset
        while not ppm[end:end + 1].isspace():
            end += 1
        fields.append(ppm[offset:end])
        offset = end
    return int(fields[1]), int(fields[2]), ppm[offset + 1:]
