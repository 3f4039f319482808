#!/usr/bin/env python3
"""An independent model of the runtime's random generator, written from its
description: prints, for each seed given, the seed and the first results of
isaacNext after seeding. With the word "standard" instead of a seed it uses
the initialisation without the seed pass."""
import sys

M = 0xFFFFFFFF


def mix(w):
    a, b, c, d, e, f, g, h = w
    a ^= (b << 11) & M; d = (d + a) & M; b = (b + c) & M
    b ^= c >> 2; e = (e + b) & M; c = (c + d) & M
    c ^= (d << 8) & M; f = (f + c) & M; d = (d + e) & M
    d ^= e >> 16; g = (g + d) & M; e = (e + f) & M
    e ^= (f << 10) & M; h = (h + e) & M; f = (f + g) & M
    f ^= g >> 4; a = (a + f) & M; g = (g + h) & M
    g ^= (h << 8) & M; b = (b + g) & M; h = (h + a) & M
    h ^= a >> 9; c = (c + h) & M; a = (a + b) & M
    return [a, b, c, d, e, f, g, h]


class Isaac:
    def __init__(self):
        self.randrsl = [0] * 256
        self.mm = [0] * 256
        self.aa = self.bb = self.cc = 0

    def next(self):
        self.cc = (self.cc + 1) & M
        b = (self.bb + self.cc) & M
        a = self.aa
        mm = self.mm
        for i in range(256):
            x = mm[i]
            r = i % 4
            if r == 0:
                a ^= (a << 13) & M
            elif r == 1:
                a ^= a >> 6
            elif r == 2:
                a ^= (a << 2) & M
            else:
                a ^= a >> 16
            a = (a + mm[(i + 128) % 256]) & M
            y = (mm[(x >> 2) % 256] + a + b) & M
            mm[i] = y
            b = (mm[(y >> 10) % 256] + x) & M
            self.randrsl[i] = b
        self.aa, self.bb = a, b
        return self.randrsl[0]

    def seed(self, s):
        self.aa = self.bb = self.cc = 0
        w = [0x9E3779B9] * 8
        if s is not None:
            for k in range(0, 256, 8):
                w[0] = (w[0] + s) & M
                w = mix(w)
                self.mm[k:k + 8] = w
        for _ in range(4):
            w = mix(w)
        for source in (self.randrsl, self.mm):
            for k in range(0, 256, 8):
                w = [(w[i] + source[k + i]) & M for i in range(8)]
                w = mix(w)
                self.mm[k:k + 8] = w
        self.next()


def main():
    count = 8
    for arg in sys.argv[1:]:
        g = Isaac()
        g.seed(None if arg == "standard" else int(arg, 0) & M)
        draws = [g.next() for _ in range(count)]
        print(arg, " ".join("%08x" % v for v in draws))


if __name__ == "__main__":
    main()
