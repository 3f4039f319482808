#!/usr/bin/env python3
"""Runs the game as a newcomer and a player meet it: in a window on an X
server of its own (Xvfb), closed or ended with keys at the title, in a level
and on the end screen; and headless with bad or relative settings, without an
X server, without its archive or input device, and interrupted.

Usage: first_run_test.py --program P --media M CASE [--end-within S]
CASE: window-title | window-level | window-end-screen | messages | interrupt"""

import argparse
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import game_test  # noqa: E402  (the frame and media helpers)
from game_test import Installed, Media, check, failures, frame, same  # noqa: E402

# The hang this guards against came about once in four closes: enough rounds
# that a race of that size shows, few enough to stay quick.
TITLE_ROUNDS = 10
LEVEL_ROUNDS = 4
TAP_ROUNDS = 4
SCRIPT_END_ROUNDS = 5


def clean_env(**extra):
    env = {k: v for k, v in os.environ.items() if not k.startswith("WOBBET_") and k not in ("DISPLAY", "TMPDIR")}
    env.update(SDL_AUDIODRIVER="dummy")
    env.update(extra)
    return env


class Game:
    """One run of an installed copy, started in the background."""

    def __init__(self, installed, env, cwd="/"):
        self.installed = installed
        env = dict(env)
        env["_"] = installed.program
        self.tmp = tempfile.TemporaryDirectory()
        self.out_path = os.path.join(self.tmp.name, "out")
        self.err_path = os.path.join(self.tmp.name, "err")
        with open(self.out_path, "w") as out, open(self.err_path, "w") as err:
            self.proc = subprocess.Popen([installed.program], cwd=cwd, env=env, stdout=out, stderr=err,
                                         stdin=subprocess.DEVNULL)

    def frames(self):
        return sorted(glob.glob(os.path.join(self.installed.frames, "frame-*.png")))

    def latest_frame(self):
        """The newest frame that is surely written whole: the newest file once
        it has stood for a while (the program waits), else the one before."""
        paths = self.frames()
        try:
            if paths and time.time() - os.path.getmtime(paths[-1]) > 0.2:
                return frame(paths[-1])
            return frame(paths[-2]) if len(paths) >= 2 else None
        except OSError:
            return None

    def wait_until(self, test, timeout, what):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                check(False, what + ": the program ended first (status %d)" % self.proc.returncode)
                return False
            f = self.latest_frame()
            if f is not None and test(f):
                return True
            time.sleep(0.05)
        check(False, what + ": not reached in %d s" % timeout)
        return False

    def wait_for_line(self, line, timeout):
        """Until the program has printed line (its output is line-buffered)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and self.proc.poll() is None:
            if line in self.out().splitlines():
                return True
            time.sleep(0.05)
        return check(False, "%r never printed" % line)

    def ended_within(self, seconds):
        """The exit status when the run ends within seconds, else None (the
        run is then killed)."""
        try:
            return self.proc.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return None

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()

    def out(self):
        with open(self.out_path) as f:
            return f.read()

    def err(self):
        with open(self.err_path) as f:
            return f.read()


# ---- an X server and a person at it ---------------------------------------

class XServer:
    def __init__(self):
        read, write = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "800x600x24", "-nolisten",
                                      "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read, 16)
            if not chunk:
                break
            number += chunk
        os.close(read)
        self.display = ":" + number.decode().strip()
        from Xlib import display
        self.x = display.Display(self.display)

    def close(self):
        self.x.close()
        self.proc.terminate()
        self.proc.wait()

    def game_window(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            pending = list(self.x.screen().root.query_tree().children)
            while pending:
                w = pending.pop()
                try:
                    if w.get_wm_name() == "wobbet1":
                        return w
                    pending.extend(w.query_tree().children)
                except Exception:  # a window that went away meanwhile
                    pass
            time.sleep(0.05)
        return None

    def close_window(self, w):
        """What a window manager sends when the person closes the window."""
        from Xlib import X
        from Xlib.protocol import event
        protocols = self.x.intern_atom("WM_PROTOCOLS")
        delete = self.x.intern_atom("WM_DELETE_WINDOW")
        w.send_event(event.ClientMessage(window=w, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0])),
                     event_mask=0)
        self.x.sync()

    def tap(self, w, key, seconds):
        from Xlib import X, XK
        from Xlib.ext import xtest
        w.set_input_focus(X.RevertToParent, X.CurrentTime)
        code = self.x.keysym_to_keycode(XK.string_to_keysym(key))
        xtest.fake_input(self.x, X.KeyPress, code)
        self.x.sync()
        time.sleep(seconds)
        xtest.fake_input(self.x, X.KeyRelease, code)
        self.x.sync()


def window_game(args, xserver):
    installed = Installed(args.program)
    env = clean_env(DISPLAY=xserver.display, WOBBET_HOST_WINDOW="1", WOBBET_HOST_WINDOW_SCALE="1",
                    WOBBET_HOST_DUMP_DIR=installed.frames)
    # Under the sanitizers: the X11 library's own leftovers are not the game's.
    suppressions = os.path.join(os.path.dirname(os.path.abspath(__file__)), "x11_leaks.supp")
    env["LSAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("LSAN_OPTIONS"), "suppressions=" + suppressions]))
    game = Game(installed, env)
    w = xserver.game_window()
    check(w is not None, "no game window appeared")
    return game, w


def title_reached(game, w, media, what):
    return w is not None and game.wait_until(lambda f: same(f, media.page["intro"]), 20, what)


def check_quick_end(game, started, what, limit):
    status = game.ended_within(limit + 5)
    took = time.monotonic() - started
    check(status == 0, "%s: status %s (%s)" % (what, status, game.err()[-300:]))
    check(took <= limit, "%s: ended after %.2f s" % (what, took))
    return status


def wait_for_level(game, media, what):
    """Until level 1 shows: after the last intro page (a test level may be
    black, as the start-up frames are)."""
    return (game.wait_until(lambda f: same(f, media.page["page0f"]), 30, what) and
            game.wait_until(lambda f: media.level_of(f) == 1, 30, what))


def case_window_title(args):
    media = Media(args.media)
    xserver = XServer()
    try:
        # Closing the window or a tap of Escape while the title waits for a
        # key ends the program: at once, and never by starting the game.
        for way in ("close", "Escape"):
            for n in range(TITLE_ROUNDS):
                what = "%s at the title, round %d" % (way, n + 1)
                game, w = window_game(args, xserver)
                if title_reached(game, w, media, what):
                    time.sleep(0.2 * (n % 3))
                    started = time.monotonic()
                    if way == "close":
                        xserver.close_window(w)
                    else:
                        xserver.tap(w, "Escape", 0.01)
                    if check_quick_end(game, started, what, args.end_within) == 0:
                        check(same(frame(game.frames()[-1]), media.page["intro"]), what + ": the game started")
                game.stop()
    finally:
        xserver.close()


def case_window_level(args):
    media = Media(args.media)
    xserver = XServer()
    try:
        for n in range(LEVEL_ROUNDS):
            what = "close in level 1, round %d" % (n + 1)
            game, w = window_game(args, xserver)
            if title_reached(game, w, media, what):
                xserver.tap(w, "a", 0.1)
                if wait_for_level(game, media, what):
                    started = time.monotonic()
                    xserver.close_window(w)
                    check_quick_end(game, started, what, args.end_within)
            game.stop()
        # Tab (Select) tapped for less than a frame on the first intro page
        # ends the game there.
        for n in range(TAP_ROUNDS):
            what = "a short tap of Tab, round %d" % (n + 1)
            game, w = window_game(args, xserver)
            if title_reached(game, w, media, what):
                xserver.tap(w, "a", 0.1)
                if game.wait_until(lambda f: same(f, media.page["page0a"]), 20, what):
                    started = time.monotonic()
                    xserver.tap(w, "Tab", 0.012)
                    if check_quick_end(game, started, what, args.end_within) == 0:
                        last = frame(game.frames()[-1])
                        check(media.level_of(last) == 0, what + ": the tap was missed, the levels began")
            game.stop()
    finally:
        xserver.close()


def case_window_end_screen(args):
    media = Media(args.media)
    xserver = XServer()
    seen_level = []

    def end_screen(f):
        if media.level_of(f) == 15:
            seen_level.append(True)
        return bool(seen_level) and same(f[100:150], media.page["page0a"][100:150])

    try:
        game, w = window_game(args, xserver)
        what = "close on the end screen"
        if title_reached(game, w, media, what):
            xserver.tap(w, "a", 0.1)
            if game.wait_until(end_screen, 150, what):
                started = time.monotonic()
                xserver.close_window(w)
                check_quick_end(game, started, what, args.end_within)
        game.stop()
    finally:
        xserver.close()


# ---- headless runs ----------------------------------------------------------

def run_headless(installed, env, timeout=30, cwd="/"):
    game = Game(installed, env, cwd)
    status = game.ended_within(timeout)
    return status, game.out(), game.err()


def host_lines(err):
    return [line for line in err.splitlines() if line.startswith("host: ")]


def case_messages(args):
    installed = Installed(args.program)
    tmp = installed.tmp.name

    # Input scripts that give no input end the run at once, with one line
    # naming the script and why.
    garbage = os.path.join(tmp, "garbage.txt")
    with open(garbage, "wb") as f:
        f.write(b"\x00\xffnot an entry\nframe x buttons\n")
    empty = os.path.join(tmp, "empty.txt")
    open(empty, "w").close()
    comments = os.path.join(tmp, "comments.txt")
    with open(comments, "w") as f:
        f.write("# nothing but a comment\n\n")
    unreadable = os.path.join(tmp, "unreadable.txt")
    with open(unreadable, "w") as f:
        f.write("idle 100 end\n")
    os.chmod(unreadable, 0)
    rows = [("missing", os.path.join(tmp, "no-such-script.txt"), "cannot read input script"),
            ("empty", empty, "holds no entries"),
            ("only comments", comments, "holds no entries"),
            ("garbage", garbage, "holds no valid entry (2 malformed lines, the first is line 1)"),
            ("a folder", tmp, "is not a file")]
    if os.getuid() != 0:  # root reads it anyway
        rows.append(("unreadable", unreadable, "cannot read input script"))
    for what, path, message in rows:
        started = time.monotonic()
        status, out, err = run_headless(installed, clean_env(WOBBET_HOST_INPUT_SCRIPT=path), timeout=20)
        lines = host_lines(err)
        check(status == 2, "%s script: status %s" % (what, status))
        check(time.monotonic() - started < 10, "%s script: took too long" % what)
        check(len(lines) == 1 and path in lines[0] and message in lines[0],
              "%s script: %r, not one line with %r" % (what, lines, message))
        check("Init OK" not in out, "%s script: the game went on to wait" % what)

    # A script `end` while the title waits ends the run (the hang came in
    # three runs of five).
    for n in range(SCRIPT_END_ROUNDS):
        script = os.path.join(tmp, "end.txt")
        with open(script, "w") as f:
            f.write("idle %d end\n" % (200 + 100 * n))
        status, out, _ = run_headless(installed, clean_env(WOBBET_HOST_INPUT_SCRIPT=script), timeout=20)
        check(status == 0 and out.splitlines()[-2:] == ["exit", "Cleaning up..."],
              "script end at the title, round %d: status %s" % (n + 1, status))

    # Relative settings are read from the folder the program was started
    # in, though it changes into its own: every frame lands in that folder.
    start = tempfile.TemporaryDirectory()
    os.mkdir(os.path.join(start.name, "frames"))
    with open(os.path.join(start.name, "play.txt"), "w") as f:
        f.write(game_test.PRESS_ON_TITLE + "frame 30 end\n")
    status, out, err = run_headless(installed, clean_env(WOBBET_HOST_INPUT_SCRIPT="play.txt",
                                                         WOBBET_HOST_DUMP_DIR="frames"), cwd=start.name)
    written = glob.glob(os.path.join(start.name, "frames", "frame-*.png"))
    check(status == 0, "relative paths: status %s: %s" % (status, err[-300:]))
    check(len(written) > 30, "relative paths: %d frames in the start folder" % len(written))
    check(host_lines(err) == [], "relative paths: %r" % host_lines(err))

    # No settings at all: one line says how to play; the run waits (and an
    # interrupt ends it through END).
    game = Game(installed, clean_env())
    game.wait_for_line("Init OK", 30)
    game.proc.send_signal(signal.SIGINT)
    status = game.ended_within(10)
    lines = host_lines(game.err())
    check(len(lines) >= 1 and "WOBBET_HOST_WINDOW=1" in lines[0] and "WOBBET_HOST_INPUT_SCRIPT" in lines[0],
          "no settings: no hint: %r" % lines)
    check(status == 128 + signal.SIGINT, "no settings, interrupted: status %s" % status)

    # No X server: one line, status 1, no picture drawn on the terminal.
    unused = "/tmp/.X11-unix/X%d" % 4242
    check(not os.path.exists(unused), "display :4242 is in use")
    status, out, err = run_headless(installed, clean_env(DISPLAY=":4242", WOBBET_HOST_WINDOW="1"), timeout=20)
    check(status == 1, "no X server: status %s" % status)
    check(len(err.splitlines()) == 1 and "no window" in err and ":4242" in err, "no X server: %r" % err)
    check("\x1b" not in out + err, "no X server: terminal drawing")

    # No input device: the read errors are counted, not printed each.
    game = Game(installed, clean_env(WOBBET_HOST_NO_GPIO="1"))
    if game.wait_for_line("Init OK", 30):
        time.sleep(2.5)
    game.proc.send_signal(signal.SIGTERM)
    status = game.ended_within(10)
    errors = [line for line in game.out().splitlines() if line.startswith("GPIO READ ERROR")]
    check(status == 128 + signal.SIGTERM, "no GPIO device, terminated: status %s" % status)
    check(1 <= len(errors) <= 5 and errors[0] == "GPIO READ ERROR", "no GPIO device: %d error lines" % len(errors))
    check(any("times since the last report" in line for line in errors[1:]), "no GPIO device: repeats not counted")

    # A folder that takes no frames: reported once, then no more tries.
    bad_dump = os.path.join(tmp, "no-such-folder", "frames")
    script = os.path.join(tmp, "pages.txt")
    with open(script, "w") as f:
        f.write(game_test.PRESS_ON_TITLE + "frame 30 end\n")
    status, out, err = run_headless(installed, clean_env(WOBBET_HOST_INPUT_SCRIPT=script,
                                                         WOBBET_HOST_DUMP_DIR=bad_dump))
    check(status == 0, "unusable frame folder: status %s" % status)
    check(err.count("cannot write frame") == 1, "unusable frame folder: %d reports" % err.count("cannot write frame"))

    # A missing archive is named once, at start-up.
    os.remove(os.path.join(installed.folder, "wobbet1Box.sbx"))
    status, out, err = run_headless(installed, clean_env(WOBBET_HOST_INPUT_SCRIPT=script))
    named = [line for line in out.splitlines() if line.startswith("can't open archive")]
    check(named == ["can't open archive: wobbet1Box.sbx"], "missing archive: %r" % named)
    check(status == 0, "missing archive: status %s" % status)


def case_interrupt(args):
    """Ctrl+C in a headless level: the END path runs, its private folder of
    unpacked files goes, and every line printed so far is kept."""
    media = Media(args.media)
    installed = Installed(args.program)
    temp_base = os.path.join(installed.tmp.name, "tmp")
    os.mkdir(temp_base)
    script = os.path.join(installed.tmp.name, "play.txt")
    with open(script, "w") as f:
        f.write(game_test.PRESS_ON_TITLE)
    for sig in (signal.SIGINT, signal.SIGTERM):
        game = Game(installed, clean_env(WOBBET_HOST_INPUT_SCRIPT=script, WOBBET_HOST_DUMP_DIR=installed.frames,
                                         TMPDIR=temp_base))
        what = "signal %d in a level" % sig
        if wait_for_level(game, media, what):
            check(glob.glob(os.path.join(temp_base, "wobbet-*")), what + ": no private folder while playing")
            game.proc.send_signal(sig)
            status = game.ended_within(10)
            lines = game.out().splitlines()
            check(status == 128 + sig, what + ": status %s" % status)
            check("Init OK" in lines and "shutdown" in lines and lines[-2:] == ["exit", "Cleaning up..."],
                  what + ": log lines lost: %r" % lines[-4:])
            check(glob.glob(os.path.join(temp_base, "wobbet-*")) == [], what + ": the private folder is left")
        game.stop()
        for path in game.frames():
            os.remove(path)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("case", choices=["window-title", "window-level", "window-end-screen", "messages", "interrupt"])
    p.add_argument("--program", required=True)
    p.add_argument("--media", required=True)
    p.add_argument("--end-within", type=float, default=1.0)
    args = p.parse_args()
    {"window-title": case_window_title, "window-level": case_window_level,
     "window-end-screen": case_window_end_screen, "messages": case_messages,
     "interrupt": case_interrupt}[args.case](args)
    return game_test.finish(args.case)


if __name__ == "__main__":
    sys.exit(main())
