#!/usr/bin/env python3
"""Checks the INI store against Python's configparser, set up to read the
same dialect (no interpolation, '=' only, ';' comments at the start of a
line, keys as written, duplicate keys and sections tolerated), on generated
well-formed files: no entries before the first header, no duplicate
sections, no blanks at the edges of values, no indented lines.

The store never keeps an entry whose value is empty, nor a section left
without entries; those two rules are applied to what configparser reads.
Then random changes go to both the store and a model, the store writes the
file back, and configparser must read back exactly the model."""

import configparser
import os
import random
import subprocess
import sys
import tempfile

LETTERS = 'abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-'
VALUE_CHARS = LETTERS + ' =;[]#:!,'


def parser():
    return configparser.ConfigParser(strict=False, interpolation=None, delimiters=('=',),
                                     comment_prefixes=(';',), default_section='\x00none')


def read_with_configparser(path):
    p = parser()
    p.optionxform = str
    with open(path, encoding='latin-1', newline=None) as f:
        p.read_file(f)
    return [(s, list(p[s].items())) for s in p.sections()]


def word(rng, taken, lo=1, hi=8):
    while True:
        w = ''.join(rng.choice(LETTERS) for _ in range(rng.randint(lo, hi)))
        if w.lower() not in taken:
            taken.add(w.lower())
            return w


def value(rng):
    if rng.random() < 0.1:
        return ''
    inner = ''.join(rng.choice(VALUE_CHARS) for _ in range(rng.randint(0, 20)))
    edge = lambda: rng.choice(LETTERS)
    return edge() + inner + edge() if inner or rng.random() < 0.5 else edge()


def generate(rng):
    names = set()
    sections = []
    for _ in range(rng.randint(1, 6)):
        keys = set()
        entries = [(word(rng, keys), value(rng)) for _ in range(rng.randint(0, 6))]
        sections.append((word(rng, names), entries))
    return sections


def render(rng, sections):
    out = []
    def end():
        return rng.choice(['\n', '\r\n'])
    for name, entries in sections:
        if rng.random() < 0.3:
            out.append(';' + ''.join(rng.choice(VALUE_CHARS) for _ in range(5)) + end())
        if rng.random() < 0.3:
            out.append(end())
        out.append('[' + name + ']' + rng.choice(['', ' ', '\t']) + end())
        for key, val in entries:
            left = rng.choice(['', ' ', '  ', '\t'])
            right = rng.choice(['', ' ', '\t'])
            out.append(key + left + '=' + right + val + end())
    text = ''.join(out)
    if rng.random() < 0.3:
        text = text.rstrip('\r\n')
    return text


def as_store(sections):
    """What the store keeps of what configparser read."""
    kept = []
    for name, entries in sections:
        entries = [(k, v) for k, v in entries if v != '']
        if entries:
            kept.append((name, entries))
    return kept


class Probe:
    def __init__(self, program):
        self.p = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  encoding='latin-1')

    def send(self, *fields):
        self.p.stdin.write('\t'.join(fields) + '\n')

    def dump(self):
        self.send('dump')
        self.p.stdin.flush()
        sections = []
        while True:
            line = self.p.stdout.readline()
            if line == '' or line == 'END\n':
                return sections
            f = line.rstrip('\n').split('\t')
            if f[0] == 'S':
                sections.append((f[1], []))
            elif f[0] == 'E':
                sections[-1][1].append((f[1], f[2]))

    def close(self):
        self.p.stdin.close()
        return self.p.wait()


def find(items, name):
    for i, (n, _) in enumerate(items):
        if n.lower() == name.lower():
            return i
    return -1


def put(model, section, key, val):
    """The store's rule for a change, on a list of (name, [(key, value)])."""
    s = find(model, section)
    if key == '':
        if s >= 0:
            model[s] = model[-1]
            model.pop()
        return
    if s < 0:
        model.append((section, []))
        s = len(model) - 1
    entries = model[s][1]
    e = find(entries, key)
    if e < 0:
        entries.append((key, val))
    elif val == '':
        entries[e] = entries[-1]
        entries.pop()
    else:
        entries[e] = (entries[e][0], val)


def random_change(rng, model, names):
    roll = rng.random()
    if model and roll < 0.6:
        name, entries = rng.choice(model)
        name = name.swapcase() if rng.random() < 0.3 else name
        if entries and rng.random() < 0.7:
            key = rng.choice(entries)[0]
            key = key.swapcase() if rng.random() < 0.3 else key
        else:
            key = word(rng, set(k.lower() for k, _ in entries))
        return name, key, value(rng)
    if model and roll < 0.7:
        return rng.choice(model)[0], '', ''
    keys = set()
    return word(rng, names), word(rng, keys), value(rng) or 'x'


def main():
    program = sys.argv[1]
    rng = random.Random(20261215)
    failures = 0
    probe = Probe(program)
    with tempfile.TemporaryDirectory() as folder:
        for case in range(300):
            sections = generate(rng)
            text = render(rng, sections)
            path = os.path.join(folder, 'case.ini')
            with open(path, 'w', encoding='latin-1', newline='') as f:
                f.write(text)
            oracle = read_with_configparser(path)
            probe.send('open', path)
            got = probe.dump()
            if got != as_store(oracle):
                failures += 1
                print('case %d: load differs\n%r\nstore: %r\nconfigparser: %r' % (case, text, got, oracle))
                continue

            model = [(n, list(e)) for n, e in got]
            names = set(n.lower() for n, _ in model)
            for _ in range(rng.randint(1, 8)):
                change = random_change(rng, model, names)
                put(model, *change)
                probe.send('put', *change)
            probe.send('close')
            probe.send('open', path)
            again = probe.dump()
            probe.send('close')
            saved = read_with_configparser(path)
            if sorted(saved) != sorted(model) or sorted(again) != sorted(as_store(model)):
                failures += 1
                print('case %d: write-back differs\nmodel: %r\nconfigparser: %r\nstore: %r'
                      % (case, model, saved, again))
    if probe.close() != 0:
        failures += 1
    print('%d passed, %d failed' % (300 - failures, failures))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
