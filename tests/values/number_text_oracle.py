#!/usr/bin/env python3
"""Compares the runtime's number texts with Python's own "%#.*g" formatting
(which does not go through the C library's printf) after the trimming rules:
a leading "0." loses its zero, a text without exponent loses trailing zeros
while longer than two characters, a point ending the mantissa goes, and the
number-to-text rule shows zero of either sign as "0"."""

import math
import random
import struct
import subprocess
import sys


def trimmed(text):
    start = 1 if text.startswith('-') else 0
    if text[start:start + 2] == '0.':
        text = text[:start] + text[start + 1:]
    cut = text.find('e')
    if cut < 0:
        while len(text) > 2 and text.endswith('0'):
            text = text[:-1]
        cut = len(text)
    if cut > 0 and text[cut - 1] == '.':
        text = text[:cut - 1] + text[cut:]
    return text


def expected(value, precision):
    if math.isnan(value):
        return 'nan'
    if precision == 0:
        if value == 0:
            return '0'
        precision = 10
    return trimmed('%#.*g' % (precision, value))


def bits_of(value):
    return struct.unpack('<Q', struct.pack('<d', value))[0]


def samples(rng):
    out = []
    # Any bit pattern: every exponent, subnormals, infinities and NaNs of both signs.
    for _ in range(20000):
        out.append(struct.unpack('<d', struct.pack('<Q', rng.getrandbits(64)))[0])
    # The range programs show most: magnitudes 1e-7 .. 1e12.
    for _ in range(60000):
        out.append(rng.choice((1, -1)) * 10 ** rng.uniform(-7, 12))
    # Ten-digit decimals and the halfway points between them, with their
    # neighbouring doubles: where rounding and the choice of style turn.
    for _ in range(30000):
        digits = rng.randrange(10 ** 9, 10 ** 10)
        scale = 10.0 ** rng.randrange(-16, 14)
        for v in (digits * scale, (digits + 0.5) * scale):
            out.extend((v, math.nextafter(v, math.inf), math.nextafter(v, -math.inf)))
    # Integers, and the band that rounds up to 1e10.
    for _ in range(10000):
        out.append(float(rng.randrange(-2 ** 53, 2 ** 53)))
        out.append(float(rng.randrange(-100000, 100000)))
        out.append(rng.uniform(9999999999.0, 10000000001.0) * rng.choice((1, -1)))
    # Floats widened to double.
    for _ in range(10000):
        out.append(struct.unpack('<f', struct.pack('<I', rng.getrandbits(32)))[0])
    out.extend((0.0, -0.0, math.inf, -math.inf, 5e-324, 1.7976931348623157e308))
    return out


def main():
    probe = sys.argv[1]
    rng = random.Random(20240501)
    cases = []
    for value in samples(rng):
        cases.append((value, 0))
        cases.append((value, rng.randrange(1, 18)))
    request = ''.join('%016x %d\n' % (bits_of(v), p) for v, p in cases)
    run = subprocess.run([probe], input=request, capture_output=True, text=True, check=True)
    got = run.stdout.split('\n')[:-1]
    if len(got) != len(cases):
        print('probe gave %d lines for %d cases' % (len(got), len(cases)))
        return 1
    failures = 0
    for (value, precision), text in zip(cases, got):
        want = expected(value, precision)
        if text != want:
            failures += 1
            if failures <= 20:
                print('%r (bits %016x) precision %d: got %r, want %r'
                      % (value, bits_of(value), precision, text, want))
    print('%d cases, %d differ' % (len(cases), failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
