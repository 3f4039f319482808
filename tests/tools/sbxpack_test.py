#!/usr/bin/env python3
"""Checks the sbxpack tool from outside: archives it writes are read here with
an independent parser and Debian's LZO binding, archives laid out here are
read by it, and bad arguments are refused with a message and a non-zero
status. Usage: sbxpack_test.py PATH-TO-SBXPACK"""

import os
import random
import resource
import signal
import struct
import subprocess
import sys
import tempfile

import lzo

TOOL = sys.argv[1]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)


# The tool links the runtime, whose screen clean-up (the last exit-time
# handler) writes this without a line end when the process exits.
SCREEN_CLEAN_UP = "Cleaning up..."


def run(*args, cwd=None):
    r = subprocess.run([TOOL, *args], cwd=cwd, capture_output=True, text=True)
    if r.stdout.endswith(SCREEN_CLEAN_UP):
        r.stdout = r.stdout[: -len(SCREEN_CLEAN_UP)]
    return r


def method1_block(data):
    # The length word, then the stream liblzo's LZO1X-1 writes.
    return struct.pack("<i", len(data)) + lzo.compress(data, 1, False)


def parse_archive(raw):
    """Returns [(name, data_offset, stored_size, block)] and whether offsets
    count from the end."""
    check(raw[-7:-4] == b"sbX", "footer magic")
    (directory,) = struct.unpack("<i", raw[-4:])
    from_end = directory < 0
    at = len(raw) + directory if from_end else directory
    entries = []
    while raw[at] != 0:
        n = raw[at]
        name = raw[at + 1 : at + 1 + n].decode("latin-1")
        offset, size = struct.unpack("<ii", raw[at + 1 + n : at + 9 + n])
        start = len(raw) + offset if from_end else offset
        entries.append((name, offset, size, raw[start : start + size]))
        at += 9 + n
    check(at == len(raw) - 8, "directory ends right before the footer")
    return entries, from_end


def unpack(block):
    (length,) = struct.unpack("<i", block[:4])
    return lzo.decompress(block[4:], False, length)


def make_inputs(folder):
    rng = random.Random(4)
    files = {
        "noise.bin": bytes(rng.getrandbits(8) for _ in range(50000)),
        "text.txt": b"wobbet " * 3000,
        "empty.dat": b"",
        "Title.BMP": b"upper first",
        "title.bmp": b"lower second",
        "n" * 255: b"longest name",
    }
    os.mkdir(folder)
    for name, data in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    os.mkdir(os.path.join(folder, "sub"))
    return files


def test_pack_list_extract(work):
    data = os.path.join(work, "data")
    files = make_inputs(data)
    for from_end in (False, True):
        archive = os.path.join(work, "end.sbx" if from_end else "start.sbx")
        args = ["pack"] + (["--from-end"] if from_end else []) + [archive, data]
        r = run(*args)
        check(r.returncode == 0, f"pack {args}: {r.stderr}")
        check("Title.BMP and title.bmp" in r.stderr and "warning" in r.stderr, "case twins warned about")
        check("sub" in r.stderr, "sub-folder skipped with a warning")

        with open(archive, "rb") as f:
            raw = f.read()
        entries, parsed_from_end = parse_archive(raw)
        check(parsed_from_end == from_end, "offset form")
        check([e[0] for e in entries] == sorted(files), "entries in name order")
        for name, offset, size, block in entries:
            check(block == method1_block(files[name]), f"{name}: block is LZO1X-1 behind its length")
            check(unpack(block) == files[name], f"{name}: unpacks to its file")
            check(size == len(block), f"{name}: stored size")
            check((offset < 0) == from_end, f"{name}: offset sign")

        r = run("list", archive)
        check(r.returncode == 0, "list succeeds")
        lines = r.stdout.splitlines()[1:]
        listed = [(l.split()[0], l.split()[1], l.split(None, 2)[2]) for l in lines]
        expected = [(str(len(files[n])), str(s), n) for n, _, s, _ in entries]
        check(listed == expected, f"list shows lengths, sizes and names: {listed[:2]}")

        for name in files:
            # Lookups ignore case: a later twin yields the first one's data.
            first = next(e[0] for e in entries if e[0].lower() == name.lower())
            out = os.path.join(work, "out.bin")
            r = run("extract", archive, name, out)
            check(r.returncode == 0, f"extract {name}: {r.stderr}")
            with open(out, "rb") as f:
                check(f.read() == files[first], f"{name}: extracted copy identical to {first}")

        # Without an output the entry lands under its name in the current
        # folder; a folder part and another case still find the first twin.
        outdir = os.path.join(work, "x-" + str(from_end))
        os.mkdir(outdir)
        r = run("extract", archive, "pics/TITLE.bmp", cwd=outdir)
        check(r.returncode == 0, "extract by other case")
        with open(os.path.join(outdir, "Title.BMP"), "rb") as f:
            check(f.read() == files["Title.BMP"], "first of the case twins extracted")


def test_reads_archives_laid_out_here(work):
    entries = [("a.txt", b"alpha" * 100), ("B.TXT", b"bravo"), ("a.TXT", b"shadowed")]
    body = b""
    directory = b""
    for name, data in entries:
        block = method1_block(data)
        directory += bytes([len(name)]) + name.encode() + struct.pack("<ii", len(body), len(block))
        body += block
    raw = body + directory + b"\0" + b"sbX" + struct.pack("<i", len(body))
    archive = os.path.join(work, "here.sbx")
    with open(archive, "wb") as f:
        f.write(raw)
    out = os.path.join(work, "here.out")
    for wanted, data in [("A.TXT", b"alpha" * 100), ("b.txt", b"bravo")]:
        r = run("extract", archive, wanted, out)
        check(r.returncode == 0, f"extract {wanted} from a hand-laid archive")
        with open(out, "rb") as f:
            check(f.read() == data, f"{wanted}: content")

    # A block cut short is reported, not written.
    damaged = bytearray(raw)
    first_size_at = len(body) + 1 + len("a.txt") + 4
    struct.pack_into("<i", damaged, first_size_at, 9)
    bad = os.path.join(work, "damaged.sbx")
    with open(bad, "wb") as f:
        f.write(damaged)
    os.remove(out)
    r = run("extract", bad, "a.txt", out)
    check(r.returncode != 0 and "damaged" in r.stderr, "damaged entry refused")
    check(not os.path.exists(out), "nothing written for a damaged entry")
    r = run("list", bad)
    check(r.returncode == 0, "a cut block still has its length word")


def test_refusals(work):
    folder = os.path.join(work, "refuse")
    os.mkdir(folder)
    plain = os.path.join(folder, "plain.txt")
    with open(plain, "w") as f:
        f.write("plain")
    not_archive = os.path.join(folder, "not.sbx")
    with open(not_archive, "w") as f:
        f.write("no footer here")
    good = os.path.join(folder, "good.sbx")
    check(run("pack", good, plain).returncode == 0, "pack one file")

    cases = [
        ([], "no command given"),
        (["frobnicate"], "unknown command"),
        (["pack"], "pack needs"),
        (["pack", good], "pack needs"),
        (["pack", os.path.join(folder, "x.sbx"), os.path.join(folder, "missing")], "cannot read input"),
        (["list"], "list needs"),
        (["list", os.path.join(folder, "missing.sbx")], "cannot open archive"),
        (["list", not_archive], "not an archive"),
        (["extract", good], "extract needs"),
        (["extract", good, "nothere.txt", os.path.join(folder, "o")], "no entry named"),
        (["extract", good, "dir/", os.path.join(folder, "o")], "no entry named"),
        (["extract", good, "plain.txt", os.path.join(folder, "no", "such", "folder")], "cannot write file"),
    ]
    for args, message in cases:
        r = run(*args)
        check(r.returncode != 0, f"{args}: non-zero status")
        check(message in r.stderr, f"{args}: message {message!r} in {r.stderr!r}")
    check(not os.path.exists(os.path.join(folder, "x.sbx")), "refused pack writes nothing")

    r = run("--help")
    check(r.returncode == 0 and "usage:" in r.stdout, "--help prints the usage")


def test_hostile_list(work):
    # 900 records in 9 KB, each claiming a block of some 71 MB. Reading and
    # zeroing what they claim took minutes; checked against the file first,
    # each is reported as damaged at once.
    directory = b""
    for i in range(900):
        name = b"%03d" % i
        directory += bytes([len(name)]) + name + struct.pack("<ii", 0, 0x04400000 + i)
    raw = b"\0" * 16 + directory + b"\0" + b"sbX" + struct.pack("<i", 16)
    archive = os.path.join(work, "hostile.sbx")
    with open(archive, "wb") as f:
        f.write(raw)
    check(len(raw) < 12000, "the hostile archive is small")
    try:
        r = subprocess.run([TOOL, "list", archive], capture_output=True, text=True, timeout=30)
    except subprocess.TimeoutExpired:
        check(False, "list of a hostile archive finishes in seconds")
        return
    check(r.returncode == 1, "a hostile archive lists with status 1")
    check(r.stdout.count("damaged") == 900, "every hostile record listed as damaged")


def with_disk_full_at(limit):
    """A preexec_fn: writes past limit bytes fail with EFBIG, as on a full disk."""
    def limit_file_size():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return limit_file_size


def test_full_disk_keeps_old_outputs(work):
    folder = os.path.join(work, "full")
    os.mkdir(folder)
    small = os.path.join(folder, "small.txt")
    with open(small, "wb") as f:
        f.write(b"small")
    noise = os.path.join(folder, "noise.bin")
    with open(noise, "wb") as f:
        f.write(random.Random(7).randbytes(300000))
    archive = os.path.join(folder, "old.sbx")
    big = os.path.join(folder, "big.sbx")
    check(run("pack", archive, small).returncode == 0, "pack the old archive")
    check(run("pack", big, noise).returncode == 0, "pack the big archive")
    with open(archive, "rb") as f:
        old_archive = f.read()
    before = sorted(os.listdir(folder))

    full = with_disk_full_at(65536)
    r = subprocess.run([TOOL, "pack", archive, noise], capture_output=True, text=True, preexec_fn=full)
    check(r.returncode != 0 and "cannot write archive" in r.stderr, f"full disk: pack fails: {r.stderr!r}")
    with open(archive, "rb") as f:
        check(f.read() == old_archive, "full disk: the old archive stays whole")

    r = subprocess.run([TOOL, "extract", big, "noise.bin", small], capture_output=True, text=True,
                       preexec_fn=full)
    check(r.returncode != 0 and "cannot write file" in r.stderr, f"full disk: extract fails: {r.stderr!r}")
    with open(small, "rb") as f:
        check(f.read() == b"small", "full disk: the old output stays whole")
    check(sorted(os.listdir(folder)) == before, "full disk: no new file left behind")


def main():
    with tempfile.TemporaryDirectory() as work:
        test_pack_list_extract(work)
        test_reads_archives_laid_out_here(work)
        test_refusals(work)
        test_hostile_list(work)
        test_full_disk_keeps_old_outputs(work)
    if failures:
        print(f"{len(failures)} checks failed")
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
