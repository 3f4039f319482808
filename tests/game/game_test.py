#!/usr/bin/env python3
"""Runs the game as a process on the console stand-in, driven by input
scripts, and checks the frames it presents against its own media, decoded
here with PIL: the title, the intro pages, the levels with their score line,
the stage transitions, the end screen's texts drawn in the game's font, the
ways the game ends, the media themselves and the README's run command.
The game runs on the stand-in's virtual clock, so every run with the same
input script presents the same frames, however fast or busy the machine.

Usage: game_test.py --program P --media M --menu-stub S CASE [options]
(whole --again-under-load: the whole game a second time, every processor
busy, giving the same frames)
CASE: ends | whole | media | run-command"""

import argparse
import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


W, H = 320, 240
SELECT = 0x200
BUTTON_A = 0x1000
# The title waits for a button: press A once it has stood still a second.
PRESS_ON_TITLE = "idle 1000 buttons 0x1000\nidle 100 buttons 0\n"
CLEAN_UP = "Cleaning up..."
# A level lasts 3500 ms of frames of 33.3 ms, the first counted twice; on the
# virtual clock each frame takes one period, read in whole microseconds just
# under it, so the 105th frame still starts before the time is spent.
LEVEL_FRAMES = 105


# ---- pictures as the screen shows them ---------------------------------

def to_screen(rgb):
    """24-bit colours as the RGB565 screen holds them, widened again the way
    the stand-in writes its frames (high bits repeated)."""
    rgb = np.asarray(rgb, dtype=np.uint8)
    r, g, b = rgb[..., 0] >> 3, rgb[..., 1] >> 2, rgb[..., 2] >> 3
    return np.stack([(r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2)], axis=-1).astype(np.uint8)


def as565(rgb):
    rgb = np.asarray(rgb, dtype=np.int32)
    return ((rgb[..., 0] >> 3) << 11) | ((rgb[..., 1] >> 2) << 5) | (rgb[..., 2] >> 3)


def picture(path):
    return np.asarray(Image.open(path).convert("RGB"))


def frame(path):
    return np.asarray(Image.open(path).convert("RGB"))


class Font:
    """A font picture cut as the runtime cuts it: 16 columns; 128 glyphs when
    the picture is not higher than wide. Pixels of the key colour and pixels
    black on the screen are transparent."""

    def __init__(self, path, key=(255, 0, 255)):
        raw = picture(path)
        self.cell_w = raw.shape[1] // 16
        self.count = 256 if raw.shape[1] < raw.shape[0] else 128
        self.cell_h = raw.shape[0] // (16 if self.count == 256 else 8)
        keyed = np.all(raw == np.array(key, dtype=np.uint8), axis=-1)
        self.ink = to_screen(raw)
        self.opaque = ~keyed & (as565(raw) != 0)

    def draw(self, screen, text, x, y):
        """Prints text onto a copy of screen, clipped to the screen."""
        out = screen.copy()
        for i, ch in enumerate(text.encode("latin-1")):
            g = ch % self.count
            cx, cy = (g % 16) * self.cell_w, (g // 16) * self.cell_h
            for j in range(self.cell_h):
                for k in range(self.cell_w):
                    sx, sy = x + i * self.cell_w + k, y + j
                    if 0 <= sx < W and 0 <= sy < H and self.opaque[cy + j, cx + k]:
                        out[sy, sx] = self.ink[cy + j, cx + k]
        return out


def percent_of(rgb):
    """The points a level gives when the probe reads this colour (the screen
    keeps the test colours exactly)."""
    r, g, b = (int(v) for v in rgb)
    return int((b + (r + g)) / 765 * 100)


def number_text(n):
    return str(int(n))


# ---- running the game ---------------------------------------------------

class Installed:
    """The program and the files beside it, copied into a folder of their
    own (with the menu program's stand-in when asked)."""

    def __init__(self, program, menu_stub=None):
        self.tmp = tempfile.TemporaryDirectory()
        self.folder = os.path.join(self.tmp.name, "game")
        os.mkdir(self.folder)
        source = os.path.dirname(program)
        for name in os.listdir(source):
            path = os.path.join(source, name)
            if os.path.isfile(path):
                shutil.copy2(path, self.folder)
        self.program = os.path.join(self.folder, os.path.basename(program))
        if menu_stub:
            shutil.copy2(menu_stub, os.path.join(self.folder, "gp2xmenu"))
        self.frames = os.path.join(self.tmp.name, "frames")
        os.mkdir(self.frames)

    def run(self, script, timeout):
        script_path = os.path.join(self.tmp.name, "input.txt")
        with open(script_path, "w") as f:
            f.write(script)
        env = {k: v for k, v in os.environ.items() if not k.startswith("WOBBET_HOST_") and k != "DISPLAY"}
        env.update(SDL_AUDIODRIVER="dummy", WOBBET_HOST_CLOCK="virtual", WOBBET_HOST_INPUT_SCRIPT=script_path,
                   WOBBET_HOST_DUMP_DIR=self.frames)
        # As a shell starting it would, "_" names the program.
        env["_"] = self.program
        r = subprocess.run([self.program], cwd="/", env=env, capture_output=True, text=True, timeout=timeout)
        self.out = r.stdout[: -len(CLEAN_UP)] if r.stdout.endswith(CLEAN_UP) else r.stdout
        self.status = r.returncode
        self.frame_paths = sorted(glob.glob(os.path.join(self.frames, "frame-*.png")))
        return self

    def lines(self):
        return self.out.splitlines()

    def hashes(self):
        return frame_hashes(self.frame_paths)


def frame_hashes(paths):
    """The frame files' digests, in order: the same pixels give the same
    file."""
    return [hashlib.sha256(open(p, "rb").read()).hexdigest() for p in paths]


class BusyMachine:
    """Every processor this process may use kept busy by another process."""

    def __enter__(self):
        spin = "while True:\n    pass\n"
        self.spinners = [subprocess.Popen([sys.executable, "-c", spin]) for _ in os.sched_getaffinity(0)]
        return self

    def __exit__(self, *exc):
        for p in self.spinners:
            p.kill()
        for p in self.spinners:
            p.wait()


class Media:
    def __init__(self, folder):
        self.folder = folder
        self.page = {n: to_screen(picture(os.path.join(folder, "debut", n + ".bmp")))
                     for n in ("intro", "page0a", "page0b", "page0c", "page0e", "page0f")}
        self.level_colour = []
        for k in range(15):
            level = picture(os.path.join(folder, "%d/%d.bmp" % (k // 5 + 1, (k // 5 + 1) * 10 + k % 5 + 1)))
            # Anywhere the probe can read: the test levels are flat there.
            self.level_colour.append(tuple(int(v) for v in level[110, 90]))
        self.minifont = Font(os.path.join(folder, "minifont.bmp"))
        self.ordi_font = Font(os.path.join(folder, "ordi_font.bmp"))

    def level_of(self, f):
        """The level (1..15) whose colour the probe pixel shows, or 0."""
        probe = tuple(int(v) for v in f[160, 120])
        for k, c in enumerate(self.level_colour):
            if probe == tuple(int(v) for v in to_screen(np.array(c, dtype=np.uint8))):
                return k + 1
        return 0


def same(a, b):
    return a.shape == b.shape and np.array_equal(a, b)


def ended_without_menu(run, what):
    lines = run.lines()
    check(run.status == 0, "%s: exit status %d" % (what, run.status))
    check("shutdown" in lines, "%s: no shutdown line" % what)
    check(lines and lines[-1] == "exit", "%s: last line %r, not exit" % (what, lines[-1:] if lines else None))


# ---- the cases ------------------------------------------------------------

def case_ends(args):
    media = Media(args.media)
    # Which button, from when, and what the last frame shown must be.
    rows = [
        ("Select on the first intro page", PRESS_ON_TITLE + "frame 12 buttons 0x200\n", False, "page0a"),
        ("Select in level 1", PRESS_ON_TITLE + "frame 100 buttons 0x200\n", False, "level 1"),
        ("exit combination on the first intro page", PRESS_ON_TITLE + "frame 10 end\n", False, "page0a"),
        ("exit combination on the second intro page", PRESS_ON_TITLE + "frame 20 end\n", False, "page0b"),
        ("exit combination in level 1, the menu program beside the game",
         PRESS_ON_TITLE + "frame 120 end\n", True, "level 1"),
    ]
    for what, script, with_menu, last in rows:
        run = Installed(args.program, args.menu_stub if with_menu else None).run(script, 60)
        if not check(run.frame_paths, what + ": no frames"):
            continue
        final = frame(run.frame_paths[-1])
        if last.startswith("level"):
            check(media.level_of(final) == int(last.split()[1]), what + ": last frame not of " + last)
            check(not any(same(final, p) for p in media.page.values()), what + ": last frame is a page")
        else:
            check(same(final, media.page[last]), what + ": last frame is not " + last)
        if with_menu:
            lines = run.lines()
            check(run.status == 0, what + ": exit status %d" % run.status)
            check(lines and lines[-1] == "menu started as gp2xmenu in " + run.folder,
                  what + ": menu not started: %r" % lines[-3:])
            check("exit" not in lines, what + ": exit printed though the menu started")
        else:
            ended_without_menu(run, what)


def inside_centre(f, page):
    """Whether f is the page but for the middle (the turned picture)."""
    outside = np.ones((H, W), dtype=bool)
    outside[72:168, 112:208] = False
    return np.array_equal(f[outside], page[outside]) and not np.array_equal(f, page)


def case_whole(args):
    media = Media(args.media)
    # The whole game, the pad untouched, so every level's probe reads its
    # colour; Select late in the end screen ends it (the levels last 3.5 s
    # each, so the end screen comes about 58 s after the start).
    script = PRESS_ON_TITLE + "ms 61300 buttons 0x200\nidle 3000 end\n"
    run = Installed(args.program).run(script, 300)
    if args.again_under_load:
        # The same again with every processor busy: the virtual clock gives
        # the same frames, so the same score and the same frame count.
        with BusyMachine():
            loaded = Installed(args.program).run(script, 300)
        first, again = run.hashes(), loaded.hashes()
        check(len(again) == len(first), "loaded machine: %d frames, not %d" % (len(again), len(first)))
        differ = next((i for i, (a, b) in enumerate(zip(first, again)) if a != b), None)
        check(differ is None, "loaded machine: frame %s differs" % differ)
        check(loaded.status == run.status, "loaded machine: exit status %d, not %d" % (loaded.status, run.status))
    frames = [frame(p) for p in run.frame_paths]
    check(len(frames) > 1000, "only %d frames" % len(frames))
    pages = media.page

    title = next((i for i, f in enumerate(frames) if same(f, pages["intro"])), None)
    if not check(title is not None, "the title never showed"):
        return
    at = title + 1
    for name in ("page0a", "page0b", "page0c", "page0e", "page0f"):
        shown = sum(1 for f in frames[at:at + 8] if same(f, pages[name]))
        check(shown == 8, "intro page %s shown %d of its 8 frames" % (name, shown))
        at += 8
    check(same(frames[at], pages["page0f"]), "the first level does not start on the last page")

    # Walk the levels: each a run of frames of its colour, the score line
    # showing the points of the levels before it.
    expected_points = [percent_of(c) for c in media.level_colour]
    level_runs = []
    i = at
    while i < len(frames) and len(level_runs) < 15:
        k = media.level_of(frames[i])
        if k == 0:
            i += 1
            continue
        start = i
        while i < len(frames) and media.level_of(frames[i]) == k:
            i += 1
        level_runs.append((k, start, i))
    check([k for k, _, _ in level_runs] == list(range(1, 16)),
          "levels in order: %s" % [k for k, _, _ in level_runs])
    for k, start, end in level_runs:
        count = end - start
        check(count == LEVEL_FRAMES, "level %d ran %d frames, not %d" % (k, count, LEVEL_FRAMES))
        f = frames[start + count // 2]
        colour = to_screen(np.array(media.level_colour[k - 1], dtype=np.uint8))
        r, g, b = (int(v) for v in colour)
        squares = [(21, (r, g, b)), (31, (0, 0, r)), (41, (0, g, 0)), (51, (b, 0, 0))]
        for y, want in squares:
            got = tuple(int(v) for v in f[y, 185])
            check(got == tuple(int(v) for v in to_screen(np.array(want, dtype=np.uint8))),
                  "level %d square at y %d: %s, not %s" % (k, y, got, want))
        previous = sum(expected_points[:k - 1])
        text = " Score =" + (number_text(previous) if k > 1 else "")
        flat = np.tile(colour, (H, W, 1))
        want = media.minifont.draw(flat, text, 191, 17)
        check(np.array_equal(f[17:25, 191:], want[17:25, 191:]), "level %d score line is not %r" % (k, text))

    # Between levels the last background shows; before levels 6 and 11 the
    # star turns over it for 40 frames.
    for (k, _, end), (_, next_start, _) in zip(level_runs, level_runs[1:]):
        gap = frames[end:next_start]
        turned = sum(1 for f in gap if inside_centre(f, pages["page0f"]))
        plain = sum(1 for f in gap if same(f, pages["page0f"]))
        if k + 1 in (6, 11):
            check(turned == 40 and plain == 3, "before level %d: %d turned, %d plain frames" % (k + 1, turned, plain))
            distinct = len({f[72:168, 112:208].tobytes() for f in gap if inside_centre(f, pages["page0f"])})
            check(distinct >= 30, "before level %d the star barely turns (%d pictures)" % (k + 1, distinct))
        else:
            check(turned == 0 and plain == 2, "before level %d: %d turned, %d plain frames" % (k + 1, turned, plain))

    # The end screen: both texts carry the sum of the levels' points.
    total = sum(expected_points)
    end_screen = media.ordi_font.draw(pages["page0a"], "Score: " + number_text(total), 30, 36)
    end_screen = media.ordi_font.draw(end_screen, "Meilleur :" + number_text(total), 10, 156)
    if level_runs:
        after = frames[level_runs[-1][2]:]
        texts = sum(1 for f in after if same(f, end_screen))
        check(texts > 0, "the end screen never shows Score: %d and Meilleur :%d" % (total, total))
        check(sum(1 for f in after if same(f, pages["page0a"])) == 2, "the end screen's plain frames")
        check(texts < 120, "Select did not end the end screen (%d text frames)" % texts)
        check(after and same(after[-1], end_screen), "the game did not end on the end screen")
        check(not any(same(f, pages["intro"]) for f in after), "the title came back though Select was held")
    ended_without_menu(run, "whole game")


def luminance(rgb):
    rgb = np.asarray(rgb, dtype=np.float64)
    return 0.299 * rgb[..., 0] + 0.587 * rgb[..., 1] + 0.114 * rgb[..., 2]


def check_glyphs(font, name):
    """Letters and digits stand on one baseline and only descenders go below
    it; no two glyphs look alike, "Z" and "2" least of all."""
    def cell(ch, of):
        g = ord(ch)
        return of[(g // 16) * font.cell_h:(g // 16 + 1) * font.cell_h, (g % 16) * font.cell_w:(g % 16 + 1) * font.cell_w]

    def lowest(ch):
        rows = np.nonzero(cell(ch, font.opaque).any(axis=1))[0]
        return rows.max() if len(rows) else -1

    def seen(ch):
        """The glyph as printed: its colours where it is opaque (an outline
        alone would make "H" and "M" one blot)."""
        return np.where(cell(ch, font.opaque)[..., None], cell(ch, font.ink), 0)

    baseline = lowest("A")
    for ch in "BEHMSZabcdefhiklmnorstuvwxz0123456789":
        check(lowest(ch) == baseline, "%s: %r does not stand on the baseline" % (name, ch))
    for ch in "gjpqy":
        check(lowest(ch) > baseline, "%s: %r has no descender" % (name, ch))
    printable = [chr(c) for c in range(33, 127)]
    shapes = {}
    for ch in printable:
        shapes.setdefault(seen(ch).tobytes(), []).append(ch)
    check(all(len(v) == 1 for v in shapes.values()),
          "%s: glyphs alike: %s" % (name, [v for v in shapes.values() if len(v) > 1]))
    check(np.count_nonzero(np.any(seen("Z") != seen("2"), axis=-1)) >= 4, "%s: 'Z' reads like '2'" % name)


def bright_and_dark(level):
    """The points the probe can give under no pan span at least half the
    scale: the area it can read holds bright and dark shapes."""
    area = level[70:151, 30:154].astype(np.int32)
    points = (area[..., 0] + area[..., 1] + area[..., 2]) * 100 // 765
    return points.max() - points.min() >= 50


def case_media(args):
    real = args.real_media
    for k in range(15):
        stage = k // 5 + 1
        path = os.path.join(real, "%d/%d.bmp" % (stage, stage * 10 + k % 5 + 1))
        im = Image.open(path)
        check(im.size == (320, 240) and im.mode == "RGB", path + ": not a 320 x 240 24-bit picture")
        check(bright_and_dark(np.asarray(im.convert("RGB"))), path + ": no bright and dark areas under the probe")
    for name in ("intro", "page0a", "page0b", "page0c", "page0e", "page0f"):
        check(Image.open(os.path.join(real, "debut", name + ".bmp")).size == (320, 240), name + " size")
    for name in ("pd.bmp", "Pf.bmp"):
        sprite = picture(os.path.join(real, name))
        check(tuple(sprite[0, 0]) == (255, 0, 255), name + ": corner not the transparent colour")
    fonts = [("smalfont.bmp", (128, 64), (0, 0, 0)), ("minifont.bmp", (128, 64), (255, 0, 255)),
             ("ordi_font.bmp", (160, 128), (255, 0, 255))]
    for name, size, background in fonts:
        im = Image.open(os.path.join(real, name))
        check(im.size == size, name + " size %s" % (im.size,))
        check(tuple(np.asarray(im.convert("RGB"))[0, 0]) == background, name + " background")
        font = Font(os.path.join(real, name), background)
        # Letters have ink; the space and the first two rows have none.
        check(font.opaque[font.cell_h * 4:font.cell_h * 5, font.cell_w:font.cell_w * 2].any(), name + ": no 'A'")
        check(not font.opaque[:font.cell_h * 2 + font.cell_h, :font.cell_w].any(), name + ": ink in empty cells")
    for name, size, background in fonts:
        check_glyphs(Font(os.path.join(real, name), background), name)
    # The transition's star stands out from the rays it turns over.
    star = picture(os.path.join(real, "Pf.bmp"))
    star_ink = ~np.all(star == np.array((255, 0, 255), dtype=np.uint8), axis=-1)
    behind = picture(os.path.join(real, "debut", "page0f.bmp"))[88:152, 128:192]
    contrast = abs(luminance(star)[star_ink].mean() - luminance(behind)[star_ink].mean())
    check(contrast >= 60, "the star's brightness is within %.0f of the rays behind it" % contrast)
    # The end screen's texts fit where they are printed, and so does the
    # level's score line in either game font.
    ordi = Font(os.path.join(real, "ordi_font.bmp"))
    mini = Font(os.path.join(real, "minifont.bmp"))
    check(30 + len("Score: 1455") * ordi.cell_w <= W, "Score: text too wide")
    check(10 + len("Meilleur :1455") * ordi.cell_w <= W, "Meilleur text too wide")
    for f in (ordi, mini):
        check(191 + len(" Score =1455") * f.cell_w <= W, "score line too wide")
    # Music: PCM pictures of sound and real MPEG audio beside the program.
    program_dir = os.path.dirname(os.path.dirname(os.path.normpath(real)))
    for name in ("hgp.wav", "bbp.wav"):
        with open(os.path.join(real, name), "rb") as f:
            head = f.read(36)
        check(head[:4] == b"RIFF" and head[8:16] == b"WAVEfmt " and head[20:22] == b"\x01\x00", name + ": not PCM")
    staged = sorted(os.listdir(program_dir))
    for name in ("wobbet1Box.sbx", "smalfont.bmp", "hgp.wav", "bbp.wav", "10.mp3", "20.mp3", "30.mp3"):
        check(name in staged, name + " not beside the program")
    check(not any(n.endswith(".bmp") and n != "smalfont.bmp" for n in staged), "loose pictures beside the program")
    for name in ("10.mp3", "20.mp3", "30.mp3"):
        with open(os.path.join(program_dir, name), "rb") as f:
            data = f.read()
        at = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9]) if data[:3] == b"ID3" else 0
        check(len(data) > 20000 and data[at] == 0xFF and (data[at + 1] & 0xE0) == 0xE0, name + ": no MPEG frame")


DEMO_SECONDS = re.compile(r"run: demo ended with status \d+ after (\d+) s")


def case_run_command(args):
    tmp = tempfile.TemporaryDirectory()

    def run_demo(name):
        frames_dir = os.path.join(tmp.name, name)
        env = {k: v for k, v in os.environ.items() if not k.startswith("WOBBET_") and k != "DISPLAY"}
        env.update(WOBBET_BUILD_DIR=args.build_dir, WOBBET_DEMO_FRAMES=frames_dir)
        r = subprocess.run(["bash", args.run_script], env=env, capture_output=True, text=True, timeout=840,
                           cwd=tmp.name)
        check(r.returncode == 0, "run command status %d: %s" % (r.returncode, r.stderr[-2000:]))
        check(frames_dir in r.stderr, "the run command does not name its frame folder")
        seconds = DEMO_SECONDS.search(r.stderr)
        if check(seconds, "the run command does not say how long the demo took"):
            print("%s: the demo took %s s" % (name, seconds.group(1)))
            # Its levels alone take a minute of the game's time.
            check(int(seconds.group(1)) <= 30, "the demo took %s s of real time" % seconds.group(1))
        return sorted(glob.glob(os.path.join(frames_dir, "frame-*.png")))

    # The first run builds the game; the second finds it built. Both play
    # the same frames.
    paths = run_demo("frames")
    again = run_demo("frames-again")
    check(frame_hashes(paths) == frame_hashes(again), "the second demo's frames differ from the first's")
    check(len(paths) > 1000, "only %d frames written" % len(paths))
    pages = {n: to_screen(picture(os.path.join(args.real_media, "debut", n + ".bmp")))
             for n in ("intro", "page0a", "page0b", "page0c", "page0e", "page0f")}
    counts = dict(title=0, intro=0, turned=0, end_screen=0, other=0)
    text_areas = np.zeros((H, W), dtype=bool)
    text_areas[36:52, 30:] = True
    text_areas[156:172, 10:] = True
    frames = [frame(p) for p in paths]
    for f in frames:
        if same(f, pages["intro"]):
            counts["title"] += 1
        elif any(same(f, pages[n]) for n in ("page0a", "page0b", "page0c", "page0e", "page0f")):
            counts["intro"] += 1
        elif inside_centre(f, pages["page0f"]):
            counts["turned"] += 1
        elif np.array_equal(f[~text_areas], pages["page0a"][~text_areas]):
            counts["end_screen"] += 1
        else:
            counts["other"] += 1
    check(counts["title"] == 2, "title frames: %d (start and return)" % counts["title"])
    check(counts["intro"] >= 40, "intro page frames: %d" % counts["intro"])
    check(counts["turned"] == 80, "turned transition frames: %d" % counts["turned"])
    check(counts["end_screen"] == 120, "end screen frames: %d" % counts["end_screen"])
    check(counts["other"] > 700, "level frames: %d" % counts["other"])
    check(frames and same(frames[-1], pages["intro"]), "the demo does not end back on the title")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["ends", "whole", "media", "run-command"])
    p.add_argument("--program")
    p.add_argument("--media")
    p.add_argument("--menu-stub")
    p.add_argument("--real-media")
    p.add_argument("--run-script")
    p.add_argument("--build-dir")
    p.add_argument("--again-under-load", action="store_true")
    args = p.parse_args()
    {"ends": case_ends, "whole": case_whole, "media": case_media, "run-command": case_run_command}[args.case](args)
    return finish(args.case)


def finish(case):
    """The exit status of a case, after a line on how it went."""
    if failures:
        print("%d failed" % len(failures))
        return 1
    print("%s: passed" % case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
