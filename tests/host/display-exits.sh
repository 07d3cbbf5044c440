#!/bin/bash
# Early ends with a display: each way to start the game that is refused once the display has been
# looked at (or the window opened) ends with exit 2 and its one line, and nothing else. In the
# sanitizer build the leak checker stays on, so a leak report from the system's video libraries
# (which would turn the exit into 1 and add pages of lines) fails the case.
# Usage: display-exits.sh GAME ASSETS WORK     (exit 77, skipped, without Xvfb)
set -u
source "$(dirname "$0")/../support/virtual-display.sh"
game="$1" assets="$2" work="$3"
command -v Xvfb >/dev/null || { echo "skip: no Xvfb (scripts/setup installs it)"; exit 77; }
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

xvfb_pid=""
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null; }
trap cleanup EXIT
start_virtual_display "$work" || fail "Xvfb did not start"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

touch "$work/plain-file"
failures=0
# check NAME LINE ARGS...: the game, given ARGS on the display, exits 2 printing only LINE.
check() {
  local name="$1" line="$2"
  shift 2
  "$game" --assets "$assets" "$@" >"$work/$name.out" 2>&1
  local status=$?
  if [ "$status" -ne 2 ]; then
    echo "FAIL $name: exit $status, not 2"; sed 's/^/  | /' "$work/$name.out" | head -8
    failures=$((failures + 1))
  elif [ "$(cat "$work/$name.out")" != "tamberlune: $line" ]; then
    echo "FAIL $name: not the one line \"$line\""; sed 's/^/  | /' "$work/$name.out" | head -8
    failures=$((failures + 1))
  else
    echo "ok   $name: exit 2, \"$line\""
  fi
}
check record-on-full-disk \
  "cannot write the recorded script to '/dev/full': No space left on device" \
  --data-dir "$work/data" --record /dev/full
check record-in-no-folder \
  "cannot write the recorded script to '$work/none/x.play': No such file or directory" \
  --data-dir "$work/data" --record "$work/none/x.play"
check data-dir-unwritable "cannot write in the data folder '/proc': No such file or directory" \
  --data-dir /proc
check data-dir-is-a-file "cannot make the data folder '$work/plain-file': Not a directory" \
  --data-dir "$work/plain-file"
# Refused once the window is open.
check trace-in-no-folder \
  "cannot write the trace to '$work/none/t.jsonl': No such file or directory" \
  --data-dir "$work/data" --trace "$work/none/t.jsonl"
[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
