"""The road of a plot, whole: KORVEN's plot written to the metafile (plot
mode 3, and plot mode 2 with no display), copied into the plot queue as
plotNNNN.vxg or handed to the hardcopy command `zantel` writing to a file
port; the queued plot, and one kept after zantel failed, then printed by
`nivaro` and rendered by ghostscript.
The driver cases are skipped when the driver is not in the build."""
import os
import shutil
import subprocess
import unittest

import korvenrun as kr
import sudsfix as sf


def impulse(count=1500, at=400, size=10000):
    samples = [0] * count
    samples[at] = size
    return samples


class TestRoad(unittest.TestCase):
    def setUp(self):
        self.scratch = kr.Scratch()
        self.sud = self.scratch.path('ev.sud')
        sf.write(self.sud, sf.comment('road'), sf.descrip_trace(impulse(), station='ROAD'))

    def tearDown(self):
        self.scratch.close()

    def test_plot_mode_3_fills_the_queue(self):
        self.scratch.write_ini('')
        sizes = []
        for number in range(2):
            code, out, err = self.scratch.run(self.sud, 'ROAD:Z', '/P3')
            self.assertEqual(code, 0, err)
            name = os.path.join(self.scratch.queue, 'plot%04d.vxg' % number)
            sizes.append(os.path.getsize(name))
            self.assertIn('\nPlot saved as %s\nPlot queue occupies %d kb.\n'
                          % (name, sum(sizes) // 1024 + 1), out)
        self.assertEqual(self.scratch.queued(), ['plot0000.vxg', 'plot0001.vxg'])
        self.assertEqual(os.listdir(self.scratch.tmp), [])
        records = self.scratch.plot()
        self.assertEqual(records[:3], [('window', 0.0, 0.0, 10.0, 8.0), ('colour', 7),
                                       ('line', 0)])
        self.assertEqual(records[-1], ('end',))

    def test_plot_mode_2_without_a_display_still_saves(self):
        # The window that could not open fails the run; the plot is saved.
        self.scratch.write_ini('')
        code, out, err = self.scratch.run(self.sud, 'ROAD:Z')
        self.assertEqual(code, 1, err)
        self.assertIn('ERROR: CreateWindow() failed: cannot open display\n', out)
        self.assertEqual(self.scratch.queued(), ['plot0000.vxg'])

    def test_hardcopy_command_writes_through_zantel(self):
        if not os.path.exists(os.path.join(kr.BIN, 'zantel')):
            self.skipTest('zantel is not in the build')
        port = self.scratch.path('page.pcl')
        self.scratch.write_ini('', hardcopy='I', vexil_lines='HARDCOPY=zantel /T0 /P%s\n'
                               'TEMPDIR=%s/\nPLOTQUEUE=%s\n'
                               % (port, self.scratch.tmp, self.scratch.queue))
        # zantel is found beside korven, not on the caller's PATH.
        code, out, err = self.scratch.run(self.sud, 'ROAD:Z', '/P3',
                                          env={'PATH': '/usr/bin:/bin'})
        self.assertEqual(code, 0, err)
        self.assertNotIn('ERROR', err)
        with open(port, 'rb') as page:
            pcl = page.read()
        self.assertTrue(pcl.startswith(b'\x1b'), pcl[:20])
        self.assertIn(b'\x1b*t300R', pcl)  # raster resolution
        self.assertIn(b'\x1b*b', pcl)      # raster rows
        self.assertNotIn('Plot saved', out)
        self.assertEqual(self.scratch.queued(), [])
        self.assertEqual(os.listdir(self.scratch.tmp), [])

    def test_plot_kept_after_a_failed_hardcopy_prints_with_another_driver(self):
        # zantel cannot open its port: the plot is kept, named, and prints
        # whole through nivaro.
        for driver in ('zantel', 'nivaro'):
            if not os.path.exists(os.path.join(kr.BIN, driver)):
                self.skipTest('%s is not in the build' % driver)
        ghostscript = shutil.which('gs')
        if ghostscript is None:
            self.skipTest('ghostscript is not installed')
        port = self.scratch.path('no such directory/page.pcl')
        self.scratch.write_ini('', hardcopy='I', vexil_lines='HARDCOPY=zantel /T0 "/P%s"\n'
                               'TEMPDIR=%s/\nPLOTQUEUE=%s\n'
                               % (port, self.scratch.tmp, self.scratch.queue))
        code, out, err = self.scratch.run(self.sud, 'ROAD:Z', '/P3')
        self.assertEqual(code, 1, err)
        self.assertIn('Unable to open', err)
        kept = [os.path.join(self.scratch.tmp, name) for name in os.listdir(self.scratch.tmp)]
        self.assertEqual(len(kept), 1)
        self.assertIn('\n       the plot is kept in: %s\n' % kept[0], err)
        with open(kept[0], 'rb') as plot:
            self.assertEqual(kr.read_vxg(plot.read())[-1], ('end',))
        self.assert_prints_whole_page(ghostscript, kept[0])

    def test_queued_plot_prints_as_postscript(self):
        if not os.path.exists(os.path.join(kr.BIN, 'nivaro')):
            self.skipTest('nivaro is not in the build')
        ghostscript = shutil.which('gs')
        if ghostscript is None:
            self.skipTest('ghostscript is not installed')
        self.scratch.write_ini('')
        code, out, err = self.scratch.run(self.sud, 'ROAD:Z', '/P3')
        self.assertEqual(code, 0, err)
        self.assert_prints_whole_page(ghostscript,
                                      os.path.join(self.scratch.queue, 'plot0000.vxg'))

    def assert_prints_whole_page(self, ghostscript, metafile):
        """nivaro turns the metafile into PostScript that ghostscript renders
        as the diagram: it fills most of a page, several inches each way."""
        postscript = self.scratch.path('spectra.ps')
        done = subprocess.run([os.path.join(kr.BIN, 'nivaro'), '/T0', '/P' + postscript, metafile],
                              capture_output=True, timeout=60)
        self.assertEqual(done.returncode, 0, done.stderr)
        box = subprocess.run([ghostscript, '-q', '-dNOPAUSE', '-dBATCH', '-dSAFER',
                              '-sDEVICE=bbox', postscript],
                             capture_output=True, timeout=60)
        self.assertEqual(box.returncode, 0, box.stderr)
        bounds = [line.split()[1:] for line in box.stderr.decode().splitlines()
                  if line.startswith('%%BoundingBox:')]
        self.assertEqual(len(bounds), 1, box.stderr)
        x1, y1, x2, y2 = map(int, bounds[0])
        self.assertGreater(x2 - x1, 300)
        self.assertGreater(y2 - y1, 400)


if __name__ == '__main__':
    kr.main()
