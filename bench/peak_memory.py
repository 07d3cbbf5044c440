#!/usr/bin/env python3
# Peak resident memory of the game, measured from outside the process (the child's ru_maxrss
# from wait4): the headless demo, and every level's play script. Never run as a test.
#
# Usage: bench/peak_memory.py [BUILD_DIR]   (default build/release)
# Prints "peak MB demo: X (N picture files decoded)", one "peak MB <script>: X" line per level
# script, then "peak MB worst level script: X".

import glob
import os
import re
import subprocess
import sys
import tempfile


def run(command, folder):
    """Runs `command` headless in `folder` (where its screenshots go); returns (exit status,
    peak resident MB, its output)."""
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    with tempfile.TemporaryFile("w+") as out:
        process = subprocess.Popen(command, stdout=out, stderr=subprocess.STDOUT, env=env,
                                   cwd=folder)
        _, status, usage = os.wait4(process.pid, 0)
        out.seek(0)
        return os.waitstatus_to_exitcode(status), usage.ru_maxrss / 1024.0, out.read()


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build/release"))
    game = os.path.join(build, "host", "tamberlune")
    assets = os.path.join(build, "assets")
    with tempfile.TemporaryDirectory() as data:
        status, peak, output = run([game, "--demo", "--assets", assets,
                                    "--data-dir", os.path.join(data, "demo")], data)
        decoded = re.search(r"(\d+) picture files decoded", output)
        print("peak MB demo: %.1f (%s picture files decoded)%s"
              % (peak, decoded.group(1) if decoded else "?",
                 "" if status == 0 else " [exit %d]" % status))
        worst = 0.0
        scripts = sorted(glob.glob(os.path.join(root, "tests", "playthrough", "level*.play")))
        for script in scripts:
            name = os.path.basename(script)
            status, peak, _ = run([game, "--headless", "--assets", assets, "--data-dir",
                                   os.path.join(data, name), "--script", script], data)
            worst = max(worst, peak)
            print("peak MB %s: %.1f%s" % (name, peak, "" if status == 0 else " [exit %d]" % status))
        print("peak MB worst level script: %.1f" % worst)


if __name__ == "__main__":
    main()
