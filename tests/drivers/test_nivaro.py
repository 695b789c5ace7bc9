"""NIVARO program tests: ghostscript renders every output without error and
finds the bounding box that the page transformation gives (plot inch x runs
down the page from 756 pt, plot inch y to the right from 16 pt)."""
import os

import drivertest as t
from drivertest import vxg

BIN = t.parse_bin()
NIVARO = os.path.join(BIN, 'nivaro')
WORK = t.workdir()


def convert(name, body, *switches):
    source = vxg.write(os.path.join(WORK, name + '.vxg'), body)
    target = os.path.join(WORK, name + '.ps')
    result = t.run(NIVARO, [source, '/P' + target] + list(switches), WORK)
    with open(target) as f:
        return result, f.read(), target


def expected_box(page_points):
    """Bounding box in points of page inches (px, py) after the prolog's
    16 756 translate, -90 rotate, 72 72 scale."""
    xs = [16 + 72 * py for px, py in page_points]
    ys = [756 - 72 * px for px, py in page_points]
    return min(xs), min(ys), max(xs), max(ys)


def check_box(path, page_points, what, tolerance=1.0):
    code, box, text = t.gs_bbox(path)
    t.check(code == 0 and 'Error' not in text, '%s: ghostscript renders (%s)' % (what, text[-200:]))
    want = expected_box(page_points)
    t.check(box is not None and all(abs(a - b) <= tolerance for a, b in zip(box, want)),
            '%s: bounding box %s, expected %s' % (what, box, want))


# The library's opening records only: prolog, solid dash, epilogue, 0 vectors.
result, text, path = convert('empty', vxg.opening() + vxg.END, '/T1')
t.check(result.returncode == 0, 'empty: exit code')
t.check(text.startswith('%!PS-Adobe-2.0\n%%Creator: Nivaro - Win32 Version 2.11\n%%Title: ' +
                        os.path.join(WORK, 'empty.vxg') + '\n%%CreationDate: '), 'prolog head')
t.check(text.endswith('72 72 scale\n0.002 setlinewidth\n[] 0 d n\ns\ngrestore\nshowpage\n'),
        'empty: body and epilogue')
t.check(result.stdout == b'Processing vectors...\rProcessed 0 vectors.\n', 'talk level 1 lines')
date = text.split('%%CreationDate: ')[1].split('\n')[0]
t.check(len(date) == 24 and date[3] == ' ' and date[10] == ' ' and date[13] == ':',
        'creation date of 24 characters: %r' % date)
code, _, gs_text = t.gs_bbox(path)
t.check(code == 0, 'empty page renders')

# One line: its operators and its place on the page.
result, text, path = convert('line', vxg.opening() + vxg.move(1, 1) + vxg.draw(2, 1) + vxg.END)
t.check('1.000 1.000 m 2.000 1.000 l ' in text, 'move and draw on one line')
check_box(path, [(1, 1), (2, 1)], 'one line')

# The common fixture set.
result, text, path = convert('common', vxg.common_fixture(), '/T0')
t.check(result.stdout == b'' and result.returncode == 0, 'talk level 0 is silent')
check_box(path, [(0.5, 0.5), (9.5, 7.5)], 'common set')

# A window twice the default: half an inch per unit, dash unit 0.026667.
body = vxg.opening(win=(0, 0, 20, 16), lt=1) + vxg.move(2, 2) + vxg.draw(18, 14) + vxg.END
_, text, path = convert('window', body)
t.check('[0.347 0.027 0.027 0.027] 0 d n\n' in text, 'dash array of line type 1 in a wide window')
check_box(path, [(1, 1), (9, 7)], 'wide window')

# Dash arrays of all line types in the default window; 8 and 9 give 7's.
u = 10 * 0.0013333333
patterns = {0: '[] 0 d n', 1: [13, 1, 1, 1], 2: [11, 1, 1, 1, 1, 1], 3: [9] + [1] * 7,
            4: [4, 2, 9, 1], 5: [4, 2, 7, 1, 1, 1], 6: [4, 2, 5] + [1] * 5,
            7: [4, 2, 3] + [1] * 7, 8: [4, 2, 3] + [1] * 7, 9: [4, 2, 3] + [1] * 7, -1: [17, 1]}
for value, pattern in patterns.items():
    _, text, path = convert('lt%d' % value, vxg.opening(lt=value) + vxg.move(1, 1) +
                            vxg.draw(9, 7) + vxg.END)
    want = pattern if isinstance(pattern, str) else \
        '[' + ' '.join('%.3f' % (k * u) for k in pattern) + '] 0 d n'
    t.check(want + '\n' in text, 'line type %d: %s' % (value, want))
    code, _, _ = t.gs_bbox(path)
    t.check(code == 0, 'line type %d renders' % value)

# One move and 250 draws: two path restarts, 253 vectors, five to a line.
points = [(1 + 8 * i / 250.0, 1 + (i % 2) * 0.1) for i in range(251)]
result, text, path = convert('long', vxg.opening() + vxg.polyline(points) + vxg.END, '/T1')
t.check(text.count('s n ') == 2, 'two restarts')
t.check(b'Processed 253 vectors.' in result.stdout, '253 vectors counted')
body_lines = text.split('[] 0 d n\n')[1].split('\n')
t.check(all(line.count(' l ') + line.count(' m ') == 5 for line in body_lines[:50]),
        'five vectors to a line')
check_box(path, points, 'long path', tolerance=1.5)

# Line width switch.
for switch, want in (('/L0.01', '0.010 setlinewidth'), ('/L0', '0.000 setlinewidth'),
                     ('/Lx', '0.000 setlinewidth'), ('/l1e-2', '0.010 setlinewidth')):
    _, text, _ = convert('width', vxg.opening() + vxg.END, switch)
    t.check(want in text, 'line width %s' % switch)

# A new origin at (5, 4): the next points are drawn 5 and 4 inches further on.
body = vxg.opening() + vxg.pen(-3, 5, 4) + vxg.draw(1, 1) + vxg.draw(2, 3) + vxg.END
_, text, path = convert('origin', body)
check_box(path, [(5, 4), (6, 5), (7, 7)], 'new origin')

# In a reversed window a new origin stays where the point was drawn: the
# window moves by the point as in any other window.
body = vxg.window(10, 0, 0, 8) + vxg.pen(-3, 2, 1) + vxg.draw(0, 0) + vxg.END
_, text, path = convert('origin_reversed', body)
t.check('-8.000 1.000 m -8.000 1.000 l' in text, 'new origin in a reversed window: %r' % text[-80:])

# A draw that opens a path starts from the last point: after a line-type
# record, and at the very start of a file without opening records.
body = vxg.opening() + vxg.move(1, 1) + vxg.line_type(3) + vxg.draw(4, 5) + vxg.END
_, text, path = convert('reopen', body)
t.check('1.000 1.000 m 4.000 5.000 l' in text, 'moveto before a draw after a line type')
check_box(path, [(1, 1), (4, 5)], 'draw after line type')
_, text, path = convert('bare', vxg.draw(3, 2) + vxg.draw(6, 6) + vxg.END)
t.check('setlinewidth\n0.000 0.000 m 3.000 2.000 l' in text, 'separator and moveto in a bare file')
check_box(path, [(0, 0), (6, 6)], 'bare file')

# Two line-type records in a row: each writes its own separator line, so
# the second dash array follows an empty line.
_, text, path = convert('two_types', vxg.opening() + vxg.line_type(1) + vxg.END)
t.check('0.002 setlinewidth\n[] 0 d n\n\n[0.173 ' in text, 'separator of each line type')

# Non-finite points and windows never print as nan or inf, and the page
# still renders.
body = (vxg.opening() + vxg.move(1, 1) + vxg.draw(float('nan'), 2) + vxg.draw(float('inf'), 3)
        + vxg.window(0, 0, float('inf'), 8) + vxg.line_type(2) + vxg.draw(-float('inf'), 1)
        + vxg.END)
_, text, path = convert('nonfinite', body)
t.check('nan' not in text and 'inf' not in text, 'no nan or inf in the output')
code, _, gs_text = t.gs_bbox(path)
t.check(code == 0 and 'Error' not in gs_text, 'non-finite points render (%s)' % gs_text[-200:])

# Control characters of the input path become '?' in the title comment.
odd = os.path.join(WORK, 'odd\nname\x01.vxg')
vxg.write(odd, vxg.opening() + vxg.END)
result = t.run(NIVARO, [odd, '/P' + os.path.join(WORK, 'odd.ps')], WORK)
with open(os.path.join(WORK, 'odd.ps')) as f:
    text = f.read()
t.check('%%Title: ' + os.path.join(WORK, 'odd?name?.vxg') + '\n' in text, 'title cleaned')
code, _, _ = t.gs_bbox(os.path.join(WORK, 'odd.ps'))
t.check(code == 0, 'cleaned title renders')

t.finish()
