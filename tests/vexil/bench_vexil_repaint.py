"""Repaint benchmark of the plot window, run by hand (not part of the test suite):

    /usr/bin/python3 tests/vexil/bench_vexil_repaint.py --bin <build>/bin [--strokes N]

Draws each scene of vexil_speed (a million strokes by default) in a window on
its own fresh Xvfb, since the server's cost of a drawing request depends on
what it has drawn before, and prints the time of the drawing calls, of the
first repaint (the exposure served and the server done) and of a later one.
"""
import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import xwindow  # noqa: E402

SCENES = ['walk', 'walk_dashed', 'drum', 'long', 'long_dashed', 'zoomed', 'zoomed_dashed',
          'pieces', 'pieces_dashed', 'shapes', 'shapes_dashed']


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--bin', required=True)
    parser.add_argument('--strokes', type=int, default=1000000)
    parser.add_argument('scenes', nargs='*', default=SCENES)
    arguments = parser.parse_args()
    speed = os.path.join(os.path.abspath(arguments.bin), 'vexil_speed')
    for scene in arguments.scenes:
        server, display = xwindow.start_xvfb()
        try:
            env = dict(os.environ, DISPLAY=display)
            result = subprocess.run([speed, scene, str(arguments.strokes)], env=env,
                                    capture_output=True, text=True, timeout=600)
            print(result.stdout.strip() or '%s: exit %d' % (scene, result.returncode), flush=True)
        finally:
            server.terminate()
            server.wait()


if __name__ == '__main__':
    main()
