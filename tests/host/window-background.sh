#!/bin/bash
# The game in a real window on a virtual display: hiding the window (what a window manager does
# when it minimises one) sends the game to the background, where it runs no frames and its CPU
# use falls to near zero; showing it again brings the frames back. Prints the figures.
# Usage: window-background.sh GAME ASSETS WORK     (exit 77, skipped, without Xvfb or xdotool)
set -u
source "$(dirname "$0")/../support/virtual-display.sh"
game="$1" assets="$2" work="$3"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skip: no $tool (scripts/setup installs it)"; exit 77; }
done
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

xvfb_pid="" game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
}
trap cleanup EXIT

start_virtual_display "$work" || fail "Xvfb did not start"
unset SDL_VIDEODRIVER
export SDL_AUDIODRIVER=dummy

"$game" --assets "$assets" --data-dir "$work/data" --trace "$work/trace.jsonl" \
  >"$work/game.log" 2>&1 &
game_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Tamberlune$' | head -1)
[ -n "$window" ] || fail "no game window appeared"

ticks_per_second=$(getconf CLK_TCK)
# CPU seconds of the game (user + system) used over the next 3 s, as a percentage of one core.
cpu_percent() {
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
  sleep 3
  after=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
  echo $(((after - before) * 100 / (3 * ticks_per_second)))
}

sleep 1
shown=$(cpu_percent)
xdotool windowunmap --sync "$window"
sleep 0.5
hidden=$(cpu_percent)
xdotool windowmap --sync "$window"
sleep 0.5
restored=$(cpu_percent)
echo "CPU of one core: shown ${shown}%, hidden ${hidden}%, shown again ${restored}%"

kill -0 "$game_pid" 2>/dev/null || fail "the game ended early: $(tail -3 "$work/game.log")"
time_of() { grep "\"kind\":\"$1\"" "$work/trace.jsonl" | head -1 | sed 's/^{"t":\([0-9.]*\),.*/\1/'; }
went=$(time_of background)
came=$(time_of foreground)
[ -n "$went" ] || fail "hiding the window did not send the game to the background"
[ -n "$came" ] || fail "showing the window did not bring the game back"
for kind in background foreground; do
  n=$(grep -c "\"kind\":\"$kind\"" "$work/trace.jsonl")
  [ "$n" -eq 1 ] || fail "$n $kind lines in the trace, not 1"
done
[ "$went" = "$came" ] || fail "game time moved in the background ($went s to $came s)"
last=$(tail -1 "$work/trace.jsonl" | sed 's/^{"t":\([0-9.]*\),.*/\1/')
echo "game time: background at ${went} s, foreground at ${came} s, last event at ${last} s"
awk -v a="$last" -v b="$came" 'BEGIN { exit !(a > b) }' || fail "no frame ran after the foreground"
[ "$hidden" -le 2 ] || fail "the hidden game still used ${hidden}% of a core"
echo "ok: no frames while hidden, frames again once shown"
