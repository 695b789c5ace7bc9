"""Reference picker for the NESKAR tests: the STA/LTA trigger, the weight and
the coda search written out step by step from the picker's rules, in numpy
float32 where the picker works in float32, so the program's pick sample,
weight, signal/noise and coda end can be predicted for any synthetic trace.
"""
import math

import numpy as np

f32 = np.float32

DEFAULTS = dict(SETTLE_TIME=1.5, HIGH_PASS=2.0, D_WEIGHT=0.5, SHORT_TERM_AVG=0.1,
                LONG_TERM_AVG=4.0, TRIGGER_RATIO=8.0, DETRIGGER_RATIO=2.0,
                MINIMUM_LENGTH=0.4, WEIGHTING_WINDOW=2.0, WEIGHT_0=20.0, WEIGHT_1=15.0,
                WEIGHT_2=10.0, WEIGHT_3=5.0, CODA_RATIO=2.0, CODA_WEIGHT=2, LTA_HOLD=True)


def samples_of(rate, seconds):
    return int(f32(rate) * f32(seconds))


def signal_to_noise(x, onset, w):
    noise = x[max(0, onset - w):onset]
    mean1 = sum(float(v) for v in noise) / len(noise)
    total = f32(0)
    for v in noise:
        total = f32(float(total) + abs(float(v) - mean1))
    noise_level = total / f32(len(noise))
    signal = x[onset:min(len(x), onset + w)]
    mean2 = f32(sum(float(v) for v in signal) / len(signal))
    signal_level = f32(sum(float(abs(v - mean2)) for v in signal) / len(signal))
    if not noise_level > 0:
        noise_level = f32(0.000001)
    return signal_level / noise_level, noise_level


def weight_of(ratio, s):
    for digit, key in enumerate(('WEIGHT_0', 'WEIGHT_1', 'WEIGHT_2', 'WEIGHT_3')):
        if ratio >= f32(s[key]):
            return str(digit)
    return '4'


def coda_end(x, onset, noise_level, w, coda_ratio):
    n = len(x)
    m = min(w, n - onset)
    if onset >= n - m:
        return None
    mean = f32(sum(float(v) for v in x[onset:onset + m]) / m)
    deviation = sum(float(abs(v - mean)) for v in x[onset:onset + m])
    for k in range(onset, n - m):
        deviation = deviation - float(abs(x[k] - mean)) + float(abs(x[k + m] - mean))
        if (deviation / m) / float(noise_level) <= float(f32(coda_ratio)):
            return k + 1
    return None


def pick(values, rate, **settings):
    """Returns None, or a dict with onset, weight, ratio, signal_noise and coda
    (the coda end's sample, or None)."""
    s = dict(DEFAULTS, **settings)
    x = [f32(v) for v in values]
    n = len(x)
    r = f32(rate)
    settle = samples_of(r, s['SETTLE_TIME'])
    minimum = samples_of(r, s['MINIMUM_LENGTH'])
    w = max(1, samples_of(r, s['WEIGHTING_WINDOW']))
    h = f32(1) - f32(s['HIGH_PASS']) / (r * f32(0.5))
    cs = f32(2) / (r * f32(s['SHORT_TERM_AVG']))
    cl = f32(2) / (r * f32(s['LONG_TERM_AVG']))
    dw = f32(s['D_WEIGHT'])
    trig, detrig = f32(s['TRIGGER_RATIO']), f32(s['DETRIGGER_RATIO'])
    state = {'y': f32(0), 'sta': f32(0), 'lta': f32(0)}

    def step(k, triggered):
        d = x[k + 1] - x[k]
        state['y'] = h * state['y'] + d
        weighted = dw * d
        c = state['y'] * state['y'] + weighted * weighted
        state['sta'] = state['sta'] + (c - state['sta']) * cs
        if not (s['LTA_HOLD'] and triggered):
            state['lta'] = state['lta'] + (c - state['lta']) * cl
        return state['sta'] / state['lta'] if state['lta'] > 0 else f32(0)

    k = 0
    while k < n - 1:
        ratio = step(k, False)
        k += 1
        if not (ratio > trig and k > settle and ratio > detrig):
            continue
        onset, counter = k, 0
        while True:
            if k >= n - 1:
                return None
            counter += 1
            if counter >= minimum:
                return finish(x, onset, w, s)
            ratio = step(k, True)
            k += 1
            if not ratio > detrig:
                break
    return None


def finish(x, onset, w, s):
    ratio, noise_level = signal_to_noise(x, onset, w)
    weight = weight_of(ratio, s)
    signal_noise = 32767 if ratio >= 32767 else math.trunc(float(ratio) + 0.5)
    coda = None
    if int(weight) <= s['CODA_WEIGHT']:
        coda = coda_end(x, onset, noise_level, w, s['CODA_RATIO'])
    return dict(onset=onset, weight=weight, ratio=float(ratio), signal_noise=signal_noise,
                coda=coda)


def burst_trace(amplitude, n=3000, start=1000, length=600, period=20):
    """Alternating +-10 background with a cosine burst from sample start."""
    out = []
    for i in range(n):
        value = 10 if i % 2 == 0 else -10
        if start <= i < start + length:
            value += amplitude * math.cos(2 * math.pi * (i - start) / period)
        out.append(int(round(value)))
    return out
