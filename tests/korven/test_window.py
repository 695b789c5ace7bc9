"""KORVEN on screen, under a private Xvfb server: in plot modes 1 and 2 the
plot stays in its window, titled "Korven", until ESC comes from the console;
plot mode 2 then saves the plot to the queue, plot mode 1 does not. Skipped
when Xvfb is not installed."""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'common'))
import korvenrun as kr  # noqa: E402
import sudsfix as sf  # noqa: E402
import xwindow  # noqa: E402

TIMEOUT = 20.0


@unittest.skipIf(shutil.which('Xvfb') is None, 'Xvfb is not installed')
class TestWindow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server, cls.display = xwindow.start_xvfb('1024x768x24', timeout=TIMEOUT)

    @classmethod
    def tearDownClass(cls):
        cls.server.terminate()
        cls.server.wait(timeout=TIMEOUT)

    def setUp(self):
        self.scratch = kr.Scratch()
        self.scratch.write_ini('PERIOD_VALUES=0.1,1\nDAMPING_VALUES=0.05\n')
        self.sud = self.scratch.path('ev.sud')
        samples = [0] * 600
        samples[300] = 5000
        sf.write(self.sud, sf.descrip_trace(samples, station='WIN'))

    def tearDown(self):
        self.scratch.close()

    def window_names(self):
        """The window tree once a window titled "Korven" is in it; the last
        tree read if none is within TIMEOUT (the window can come some time
        after the last progress line on a loaded machine)."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            tree = subprocess.run(['xwininfo', '-root', '-tree'], capture_output=True,
                                  env=dict(os.environ, DISPLAY=self.display), timeout=TIMEOUT)
            names = tree.stdout.decode('latin-1')
            if '"Korven"' in names or time.monotonic() > deadline:
                return names
            time.sleep(0.1)

    def run_until_escape(self, mode):
        program = self.scratch.start(self.sud, 'WIN:Z', mode, env={'DISPLAY': self.display})
        try:
            seen = kr.read_until(program, b'100%', TIMEOUT)
            time.sleep(0.5)
            self.assertIsNone(program.poll(), 'ended without waiting for ESC')
            if shutil.which('xwininfo'):
                self.assertIn('"Korven"', self.window_names())
            self.assertEqual(self.scratch.queued(), [])
            out, err = program.communicate(b'\x1b', timeout=TIMEOUT)
        finally:
            if program.poll() is None:
                program.kill()
                program.wait()
        self.assertEqual(program.returncode, 0, err)
        return (seen + out).decode('latin-1')

    def test_plot_mode_1_waits_and_saves_nothing(self):
        self.run_until_escape('/P1')
        self.assertEqual(self.scratch.queued(), [])

    def test_plot_mode_2_waits_then_saves(self):
        out = self.run_until_escape('/P2')
        self.assertEqual(self.scratch.queued(), ['plot0000.vxg'])
        self.assertIn('Plot saved as', out)


if __name__ == '__main__':
    kr.main()
