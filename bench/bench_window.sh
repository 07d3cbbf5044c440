#!/bin/bash
# The game's window on a virtual display, measured from outside the process: the CPU it uses (in
# cores) and its memory (resident now and at its peak) at the main menu and in level 8, once with
# each way of drawing: the default choice, and each forced by TAMBERLUNE_RENDERER.
# Prints one line a case, "main menu, default (software): cpu 0.03 core, rss 55 MB, peak 58 MB".
# Usage: bench/bench_window.sh GAME ASSETS [SECONDS]   (SECONDS measured per case, default 5)
set -u
source "$(dirname "$0")/../tests/support/virtual-display.sh"
game="$1" assets="$2" seconds="${3:-5}"
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "bench_window: no $tool (scripts/setup installs it)"; exit 1; }
done
work="$(mktemp -d)"
xvfb_pid="" game_pid=""
stop_game() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null; wait "$game_pid" 2>/dev/null; fi
  game_pid=""
}
cleanup() {
  stop_game
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; fi
  rm -rf "$work"
}
trap cleanup EXIT

start_virtual_display "$work" || { echo "bench_window: Xvfb did not start"; exit 1; }
unset SDL_VIDEODRIVER SDL_RENDER_DRIVER
export SDL_AUDIODRIVER=dummy
ticks=$(getconf CLK_TCK)

# measure LABEL SETTLE_SECONDS RENDERER GAME-ARGS...: starts the game, lets it reach its screen,
# then reads its CPU ticks and memory over the measured seconds.
measure() {
  local label="$1" settle="$2" renderer="$3"
  shift 3
  rm -rf "$work/data"
  TAMBERLUNE_RENDERER="$renderer" "$game" --assets "$assets" --data-dir "$work/data" "$@" \
    >"$work/game.log" 2>&1 &
  game_pid=$!
  timeout 20 xdotool search --sync --onlyvisible --name '^Tamberlune$' >/dev/null ||
    { echo "$label: no window appeared"; stop_game; return; }
  sleep "$settle"
  local before after
  before=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
  sleep "$seconds"
  after=$(awk '{print $14 + $15}' "/proc/$game_pid/stat")
  local rss peak used
  rss=$(awk '/^VmRSS/ {printf "%d", $2 / 1024}' "/proc/$game_pid/status")
  peak=$(awk '/^VmHWM/ {printf "%d", $2 / 1024}' "/proc/$game_pid/status")
  used=$(grep -o 'renderer: drawing [a-z ]*' "$work/game.log" | head -1 | sed -e 's/renderer: drawing //' -e 's/ *$//')
  stop_game
  printf '%s, %s (%s): cpu %.3f core, rss %s MB, peak %s MB\n' "$label" "${renderer:-default}" \
    "${used:-?}" "$(echo "($after - $before) / ($seconds * $ticks)" | bc -l)" "$rss" "$peak"
}

for renderer in "" gpu software; do
  # The launch reaches the main menu after the start scene and the splash (about 7 s).
  measure "main menu" 9 "$renderer"
  measure "level 8" 3 "$renderer" --level 8
done
