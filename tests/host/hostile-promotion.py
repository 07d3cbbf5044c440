#!/usr/bin/env python3
# The game executable against a loopback promotion server that sends hostile pictures, measured
# from outside:
#  - a 27000 x 27000 PNG and a tiny GIF declaring a huge size, served as every promotion picture
#    (promotion, thumbnail sheet and exit picture), and the same pictures already on disk from
#    an earlier launch: the downloads fail, the plain forms are used, and the peak resident
#    memory of the process (getrusage of the child) stays under the limit;
#  - PNGs whose header is good and whose body is broken (bad compressed data, cut short, the
#    header alone, a chunk declaring 2 GiB) are failed downloads: flags false, files deleted;
#  - three legal 4096 x 4096 PNGs of about 55 kB are downloaded and shown (the thumbnail sheet,
#    the promotion, the exit dialog's icons) within the memory limit;
#  - a launch ended in the middle of a dripping transfer leaves a temporary file, which the
#    next launch removes.
#
# Usage: hostile-promotion.py GAME ASSETS WORK SERVER_SCRIPT SCRIPT_DIR [--memory-limit-mb N]
# With --memory-limit-mb 0 the peak is printed but not checked (sanitizer builds, whose shadow
# memory says nothing about the game's own use).

import argparse
import os
import shutil
import signal
import subprocess
import sys
import time


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


class Server:
    def __init__(self, script, mode, work):
        self.out = open(os.path.join(work, "server-%s.out" % mode), "w+")
        self.process = subprocess.Popen(
            [sys.executable, "-u", script, "--mode", mode, "--lifetime", "120"],
            stdout=self.out, stderr=subprocess.DEVNULL)
        self.port = None
        for _ in range(100):
            self.out.seek(0)
            line = self.out.readline().strip()
            if line.isdigit():
                self.port = int(line)
                break
            time.sleep(0.05)
        if not self.port:
            self.stop()
            fail("the promotion server did not start in mode " + mode)

    def url(self):
        return "http://127.0.0.1:%d" % self.port

    def stop(self):
        self.process.terminate()
        self.process.wait()
        self.out.close()


def launch(args, data, server, script, trace):
    command = [args.game, "--headless", "--assets", args.assets, "--data-dir", data,
               "--trace", trace, "--promo-server", server.url(), "--script", script]
    log = open(trace + ".out", "w")
    return subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT), log


def run_measured(args, data, server, script, name):
    """Runs the game to the end of `script`; returns (exit status, peak resident MB)."""
    trace = os.path.join(args.work, name + ".jsonl")
    process, log = launch(args, data, server, script, trace)
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    log.close()
    # ru_maxrss is in kilobytes on Linux.
    return process.returncode, usage.ru_maxrss / 1024.0


PICTURES = ("exitImage.png", "adImage.png", "newImage.png")


def data_folder(args, mode):
    return os.path.join(args.work, "data-" + mode)


def run_mode(args, mode, script, earlier=None):
    """Runs `script` against the server in `mode` with a new data folder, holding `earlier` as
    every picture when given; fails unless the script passes. Returns (data folder, peak MB)."""
    data = data_folder(args, mode)
    os.makedirs(data)
    if earlier:
        for picture in PICTURES:
            with open(os.path.join(data, picture), "wb") as out:
                out.write(earlier)
    server = Server(args.server, mode, args.work)
    try:
        status, peak = run_measured(args, data, server, script, mode)
    finally:
        server.stop()
    if status != 0:
        fail("%s: the play script failed (exit %d); see %s.jsonl.out" % (mode, status, mode))
    return data, peak


def check_peak(args, mode, peak):
    if args.memory_limit_mb > 0 and peak >= args.memory_limit_mb:
        fail("%s: peak memory %.1f MB is not under %.0f MB" % (mode, peak, args.memory_limit_mb))


def temporary_files(folder):
    return sorted(n for n in os.listdir(folder) if ".download-" in n)


def main():
    parser = argparse.ArgumentParser()
    for name in ("game", "assets", "work", "server", "scripts"):
        parser.add_argument(name)
    parser.add_argument("--memory-limit-mb", type=float, default=150)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    os.makedirs(args.work)
    os.environ.setdefault("SDL_VIDEODRIVER", "dummy")
    os.environ.setdefault("SDL_AUDIODRIVER", "dummy")
    plain = os.path.join(args.scripts, "hostile-pictures.play")

    # Hostile pictures on the wire, then already on disk while the server sends nothing new.
    sys.path.insert(0, os.path.dirname(args.server))
    import promo_server  # the same generators the server uses
    on_disk = promo_server.huge_png(promo_server.HUGE_PNG_SIDE)
    runs = [("huge-png", None), ("huge-gif", None), ("notmodified", on_disk)]
    for mode, earlier in runs:
        _, peak = run_mode(args, mode, plain, earlier)
        print("%s: peak resident memory %.1f MB" % (mode + (" (on disk)" if earlier else ""),
                                                   peak))
        check_peak(args, mode, peak)

    # Broken bodies behind a good header: each is found before the download counts as done.
    for mode in promo_server.BROKEN_BODY_MODES:
        data, _ = run_mode(args, mode, plain)
        kept = [p for p in PICTURES if os.path.exists(os.path.join(data, p))]
        if kept:
            fail("%s: broken pictures kept on disk: %s" % (mode, ", ".join(kept)))
        print("%s: every download failed, no file kept" % mode)

    # Big legal pictures, all three shown: memory bounded by where they are shown.
    mode = "big-legal"
    big_script = os.path.join(args.work, "big-pictures.play")
    with open(os.path.join(args.scripts, "big-pictures.play")) as template:
        text = template.read().replace("{data}", data_folder(args, mode))
    with open(big_script, "w") as out:
        out.write(text)
    _, peak = run_mode(args, mode, big_script)
    print("%s: three %d x %d pictures shown, peak resident memory %.1f MB"
          % (mode, promo_server.BIG_LEGAL_SIDE, promo_server.BIG_LEGAL_SIDE, peak))
    check_peak(args, mode, peak)

    # A launch ended during a transfer, then the next launch.
    data = os.path.join(args.work, "data-cut")
    os.makedirs(data)
    server = Server(args.server, "drip", args.work)
    try:
        process, log = launch(args, data, server, os.path.join(args.scripts, "long-wait.play"),
                              os.path.join(args.work, "cut.jsonl"))
        left = []
        for _ in range(200):
            time.sleep(0.05)
            left = temporary_files(data)
            if left:
                break
        process.send_signal(signal.SIGKILL)
        process.wait()
        log.close()
    finally:
        server.stop()
    if not left:
        fail("the dripping transfer left no temporary file to clean up")
    server = Server(args.server, "normal", args.work)
    try:
        status, _ = run_measured(args, data, server, plain.replace("hostile-pictures",
                                                                   "next-launch"), "next")
    finally:
        server.stop()
    if status != 0:
        fail("the next launch's play script failed (exit %d)" % status)
    if temporary_files(data):
        fail("temporary files left after the next launch: %s" % temporary_files(data))
    print("ok: %d temporary file(s) of a cut transfer removed by the next launch" % len(left))


if __name__ == "__main__":
    main()
