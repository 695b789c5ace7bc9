"""MIRTANO program tests: exact HPGL strings for the start, pens, line types,
rotation and HPGL/2, and hp2xx renders the plain HPGL without error."""
import os
import subprocess

import drivertest as t
from drivertest import vxg

BIN = t.parse_bin()
MIRTANO = os.path.join(BIN, 'mirtano')
WORK = t.workdir()

START = ('IN;LT;SP1;PA;PU0,0;UL1,6.25,6.25,6.25,6.25,75;'
         'UL2,6.25,6.25,6.25,6.25,6.25,6.25,62.5'
         'UL3,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,50.0'
         'UL4,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,37.5'
         'UL5,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,25.0'
         'UL6,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,6.25,12.5'
         'UL7' + ',6.25' * 16)


def convert(name, body, *switches):
    source = vxg.write(os.path.join(WORK, name + '.vxg'), body)
    target = os.path.join(WORK, name + '.hpgl')
    result = t.run(MIRTANO, [source, '/P' + target] + list(switches), WORK)
    with open(target, 'rb') as f:
        return result, f.read().decode('latin-1'), target


def hp2xx_renders(path):
    result = subprocess.run(['hp2xx', '-q', '-m', 'pbm', '-f',
                             os.path.join(WORK, 'render.pbm'), path],
                            capture_output=True, timeout=120)
    return result.returncode == 0


# Only the opening records.
result, text, path = convert('empty', vxg.opening() + vxg.END, '/T1')
t.check(text == START + 'PT0.000;PW0.000;\nSP7;\nLT;\nPU0,0;SP0;', 'empty plot: %r' % text[-40:])
t.check(result.stdout == b'Processing vectors...\rProcessed 0 vectors.\n', 'talk level 1 lines')

# One line, plain and rotated.
line = vxg.opening() + vxg.move(1, 1) + vxg.draw(2, 1) + vxg.END
_, text, path = convert('line', line)
t.check('PU1016.0,1016.0;PD2032.0,1016.0;' in text, 'move and draw')
t.check(hp2xx_renders(path), 'hp2xx renders one line')
_, text, path = convert('rotated', line, '/R')
t.check('PU1016.0,9144.0;PD1016.0,8128.0;' in text, '/R rotation')
t.check(hp2xx_renders(path), 'hp2xx renders the rotated line')

# Non-finite points never print as nan or inf.
body = vxg.opening() + vxg.move(1, 1) + vxg.draw(float('nan'), 2) + vxg.draw(float('inf'), 3) + \
    vxg.END
_, text, path = convert('nonfinite', body)
t.check('nan' not in text.lower() and 'inf' not in text.lower(), 'no nan or inf: %r' % text[-60:])
t.check('PD-32768.0,2032.0;PD32767.0,3048.0;' in text, 'non-finite points far off the page')
t.check(hp2xx_renders(path), 'hp2xx renders non-finite points')

# HPGL/2: PCL wrapping, rotation on, colours silent.
result, text, _ = convert('hpgl2', vxg.opening(col=5) + vxg.move(1, 1) + vxg.draw(2, 1) + vxg.END,
                          '/2')
t.check(text.startswith('\x1bE\x1b%0B' + START), 'HPGL/2 start')
t.check(text.endswith('\x1b%0A\x1bE') and 'SP5;' not in text, 'HPGL/2 end, no pen from colour')
t.check('PU1016.0,9144.0;PD1016.0,8128.0;' in text, '/2 rotates')
t.check(b'\nOutput:     HPGL/2 for Laserjet III or later\nInput from: ' in result.stdout,
        'HPGL/2 status line')

# Pens from colours, line types.
body = vxg.opening() + b''.join(vxg.colour(c) for c in (9, 15, 8, -3)) + \
    b''.join(vxg.line_type(v) for v in (8, 9, 0, 3, -2)) + vxg.END
_, text, _ = convert('pens', body)
t.check('SP1;\nSP7;\nSP0;\nSP-3;\nLT7,4,1;\nLT7,4,1;\nLT;\nLT3,4,1;\nLT;\n' in text,
        'pens and line types: %r' % text[len(START):])

# The pen is re-sent before the 202nd and the 403rd of 450 pen records, and
# a line ends after every tenth pen record.
points = [(1 + i * 0.01, 2 + (i % 3) * 0.1) for i in range(450)]
result, text, path = convert('many', vxg.opening(col=4) + vxg.polyline(points) + vxg.END, '/T1')
pens = text.split(';')
resends = [i for i, p in enumerate(pens) if p.strip() == 'SP4']
records = [i for i, p in enumerate(pens)
           if p.strip().startswith(('PU', 'PD')) and i > resends[0]]
t.check(len(resends) == 3, 'pen sent once and re-sent twice')
t.check([sum(1 for r in records if r < s) for s in resends[1:]] == [201, 402],
        'pen re-sent before the 202nd and 403rd records')
t.check(b'Processed 450 vectors.' in result.stdout, '450 vectors counted')
body_lines = text.split('\nLT;\n')[1].split('\n')
t.check(all(line.count('P') - line.count('SP') == 10 for line in body_lines[:44]),
        'ten pen records to a line')
t.check(hp2xx_renders(path), 'hp2xx renders 450 records')

# Pen width.
_, text, _ = convert('width', vxg.opening() + vxg.END, '/W0.35')
t.check('PT0.350;PW0.350;' in text, '/W0.35')

# The common set renders.
_, _, path = convert('common', vxg.common_fixture())
t.check(hp2xx_renders(path), 'hp2xx renders the common set')

t.finish()
