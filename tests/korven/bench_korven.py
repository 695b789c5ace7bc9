"""KORVEN's speed beside scipy, run by hand (not part of the suite):

    /usr/bin/python3 tests/korven/bench_korven.py build/bin [samples]

Writes a band-limited trace of a million samples (100 per second, 4-byte
integers) as a SUDS file, runs korven in plot mode 3 on it with the default
periods and dampings, then a scipy script that reads the same samples and
runs one scipy.signal.lfilter per oscillator with the coefficients of the
same exact piecewise-linear step, keeping the peak displacement. Both are
timed as whole processes; the best of three runs of each is reported.
The scipy side keeps only the displacement, so it does less than korven.
"""
import os
import resource
import subprocess
import sys
import time

import numpy

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import korvenrun as kr  # noqa: E402
import sudsfix as sf  # noqa: E402

SCIPY_SCRIPT = r'''
import math, sys
import numpy
from scipy import signal

def coefficients(omega, h, dt):
    """lfilter's b and a for the relative displacement of the step
    x_i = M x_(i-1) + N0 a_(i-1) + N1 a_i (state x, v)."""
    wd = math.sqrt(1.0 - h * h) * omega
    k1 = 2.0 * h / (omega ** 3 * dt); k2 = 1.0 / omega ** 2
    hw = h * omega; k3 = 1.0 / wd; k4 = k3 * hw; k6 = 1.0 / dt
    e = math.exp(-dt * hw); es = math.sin(dt * wd) * e; ec = math.cos(dt * wd) * e
    b1 = ec * wd - es * hw; b2 = es * wd + ec * hw
    m11, m12 = es * k4 + ec, es * k3
    m21, m22 = b1 * k4 - b2, b1 * k3
    def inputs(prev, cur):
        delta = cur - prev
        big_a = k2 * prev - k1 * delta
        big_b = k4 * big_a + k3 * k2 * k6 * delta
        x = es * big_b + ec * big_a + k1 * delta - k2 * prev - k2 * delta
        v = b1 * big_b - b2 * big_a - k2 * k6 * delta
        return x, v
    n0x, n0v = inputs(1.0, 0.0)
    n1x, n1v = inputs(0.0, 1.0)
    b = [n1x, n0x - m22 * n1x + m12 * n1v, -m22 * n0x + m12 * n0v]
    a = [1.0, -(m11 + m22), m11 * m22 - m12 * m21]
    return b, a

trace = numpy.fromfile(sys.argv[1], dtype='<i4', offset=108).astype(float)
trace -= trace[:200].mean()
dt = 0.01
table = []
for h in [float(v) for v in sys.argv[3].split(',')]:
    for period in [float(v) for v in sys.argv[2].split(',')]:
        omega = 2.0 * math.pi / period
        b, a = coefficients(omega, h, dt)
        x = signal.lfilter(b, a, trace)
        table.append(max(x.max(), -x.min()) * omega)
print(len(table))
'''

DAMPINGS = ','.join(map(str, kr.DEFAULT_DAMPINGS))


def band_limited(count):
    rng = numpy.random.default_rng(3)
    noise = rng.normal(0.0, 1.0, count)
    spectrum = numpy.fft.rfft(noise)
    freqs = numpy.fft.rfftfreq(count, 0.01)
    spectrum[(freqs < 0.5) | (freqs > 20.0)] = 0.0
    wave = numpy.fft.irfft(spectrum, count)
    return numpy.round(wave / numpy.abs(wave).max() * 2.0e6).astype('<i4')


def best_of(runs, command, env=None):
    """The shortest (wall, user, system) seconds of runs runs of command."""
    times = []
    for _ in range(runs):
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.monotonic()
        done = subprocess.run(command, env=env, capture_output=True)
        wall = time.monotonic() - start
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        if done.returncode != 0:
            sys.exit('%s failed: %s' % (command[0], done.stderr.decode('latin-1')))
        times.append((wall, after.ru_utime - before.ru_utime, after.ru_stime - before.ru_stime))
    return min(times)


def main():
    bin_dir = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000000
    periods = ','.join(map(str, kr.DEFAULT_PERIODS))
    scratch = kr.Scratch()
    try:
        sud = scratch.path('bench.sud')
        samples = band_limited(count)
        sf.write(sud, sf.descrip_trace([], letter='l', sample_count=count,
                                       data=samples.tobytes()))
        scratch.write_ini('')
        env = dict(os.environ, SUDS_ETC=scratch.etc)
        env.pop('DISPLAY', None)
        korven = best_of(3, [os.path.join(bin_dir, 'korven'), sud, 'Z', '/P3'], env)
        script = scratch.path('lfilter_spectra.py')
        with open(script, 'w') as out:
            out.write(SCIPY_SCRIPT)
        scipy_time = best_of(3, ['/usr/bin/python3', script, sud, periods, DAMPINGS])
    finally:
        scratch.close()
    oscillators = len(kr.DEFAULT_PERIODS) * len(kr.DEFAULT_DAMPINGS)
    print('%d samples, %d oscillators' % (count, oscillators))
    for name, (wall, user, system) in (('korven', korven), ('scipy', scipy_time)):
        print('%-6s %6.2f s wall, %6.2f s user, %6.2f s system' % (name, wall, user, system))
    print('ratio korven/scipy: %.2f wall, %.2f user' % (korven[0] / scipy_time[0],
                                                      korven[1] / scipy_time[1]))


if __name__ == '__main__':
    main()
