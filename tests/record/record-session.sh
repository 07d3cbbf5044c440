#!/bin/bash
# Records window sessions under a virtual display, driven by synthetic mouse and key events, and
# replays them headless:
#   1. launch, the privacy notice, play, the map, level 1 with taps and a drag, the exit dialog
#      and its "no": the replay passes its own checks, and its trace has the same scene changes,
#      sounds and stored keys in the same order as the session's; F5 on the map checks only the
#      keys the session changed;
#   2. the same design points clicked in windows of 960x640 and 1280x720 are recorded alike, in
#      sessions started at a level with a seed;
# and a script that cannot be written (or takes no line, as on a full disk), recording without a
# window and a level beside a script are refused at start.
# Every step waits for what the session's trace shows, never for a fixed time.
# Usage: record-session.sh GAME ASSETS WORK
set -u
game="$1" assets="$2" work="$3"
fail() {
    echo "FAIL: $*"
    [ -f "$work/session.play" ] && { echo "--- recorded script:"; cat "$work/session.play"; }
    exit 1
}
rm -rf "$work" && mkdir -p "$work"
# On a display the game runs without the leak checker (sanitized builds): the X libraries that
# SDL loads and unloads again leave allocations it can no longer name. Headless runs keep it.
display_asan="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# --- refused at start -------------------------------------------------------------------------
refused() {
    local why="$1" message="$2"
    shift 2
    ASAN_OPTIONS="$display_asan" "$game" "$@" --assets "$assets" \
        --data-dir "$work/refused-data" > "$work/refused.out" 2>&1
    local status=$?
    [ "$status" -eq 2 ] || fail "$why exited $status, not 2"
    grep -q -- "$message" "$work/refused.out" || fail "$why printed no clear error"
    [ ! -e "$work/refused-data" ] || fail "$why still set the game up"
}
refused "recording headless" "records a session in the window" \
    --record "$work/headless.play" --headless
refused "a level beside a script" "does not go with --script" \
    --level 2 --script "$work/none.play"
echo "ok: recording headless and --level with --script are refused"

command -v Xvfb > /dev/null && command -v xdotool > /dev/null || {
    echo "SKIP: Xvfb and xdotool are needed (scripts/setup installs them)"
    exit 77
}

# --- a virtual display of our own -------------------------------------------------------------
exec 5> "$work/display.txt"
Xvfb -displayfd 5 -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
exec 5>&-
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill "$game_pid" 2> /dev/null
    kill "$xvfb" 2> /dev/null
    wait 2> /dev/null
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -s "$work/display.txt" ] && break
    sleep 0.1
done
[ -s "$work/display.txt" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display.txt")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software

refused "an unwritable script" "cannot write the recorded script" \
    --record "$work/no-such-folder/x.play"
refused "a script on a full disk" "cannot write the recorded script to '/dev/full'" \
    --record /dev/full
echo "ok: an unwritable script and one on a full disk are refused"

# --- driving a session --------------------------------------------------------------------------
trace=""      # the running session's trace
window=""     # its X window
scale_x=1 scale_y=1

# How many lines of the trace match a pattern.
count() { grep -c -- "$1" "$trace" 2> /dev/null || true; }

# Waits until the trace has more than N lines matching PATTERN (up to 90 s).
wait_more() {
    local pattern="$1" seen="$2"
    for _ in $(seq 900); do
        [ "$(count "$pattern")" -gt "$seen" ] && return 0
        kill -0 "$game_pid" 2> /dev/null || fail "the game ended while waiting for $pattern"
        sleep 0.1
    done
    fail "waited in vain for $pattern"
}
wait_for() { wait_more "$1" 0; }

# A design point (y up, 960x640) as window pixels.
pixel() { awk -v x="$1" -v y="$2" -v sx="$scale_x" -v sy="$scale_y" \
    'BEGIN { printf "%d %d", x * sx + 0.5, (640 - y) * sy + 0.5 }'; }

press() { xdotool mousemove --window "$window" $(pixel "$1" "$2") mousedown 1; }
release() { xdotool mouseup 1; }
click() {
    press "$1" "$2"
    sleep 0.1
    release
}
# Clicks a design point until the trace shows PATTERN once more (a screen that is still coming
# in may take no touch yet); every click is recorded either way.
click_until() {
    local x="$1" y="$2" pattern="$3" seen
    seen=$(count "$pattern")
    for _ in $(seq 15); do
        click "$x" "$y"
        for _ in $(seq 30); do
            [ "$(count "$pattern")" -gt "$seen" ] && return 0
            sleep 0.1
        done
    done
    fail "clicking $x,$y never brought $pattern"
}
key() { xdotool key --window "$window" "$1"; }

# start NAME WxH [options...]: runs the game recording NAME.play with trace NAME.trace.
start() {
    local name="$1" size="$2"
    shift 2
    trace="$work/$name.trace"
    scale_x=$(awk -v s="$size" 'BEGIN { split(s, d, "x"); print d[1] / 960 }')
    scale_y=$(awk -v s="$size" 'BEGIN { split(s, d, "x"); print d[2] / 640 }')
    rm -rf "$work/$name-data"
    ASAN_OPTIONS="$display_asan" "$game" --record "$work/$name.play" --trace "$trace" \
        --window "$size" --assets "$assets" \
        --data-dir "$work/$name-data" "$@" > "$work/$name.out" 2>&1 &
    game_pid=$!
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$game_pid" 2> /dev/null |
        head -n1)
    [ -n "$window" ] || fail "no window for $name"
    wait_for '"kind":"scene"'
}
# How many lines of the session's script match a pattern.
in_script() { grep -c -- "$1" "${trace%.trace}.play" 2> /dev/null || true; }
# Clicks a design point until the script shows the touch ended there (the game may be too busy
# at first to take it); answers once it does.
click_recorded() {
    local point="$1,$2" seen
    seen=$(in_script "^up $point\$")
    for _ in $(seq 10); do
        click "$1" "$2"
        for _ in $(seq 60); do
            [ "$(in_script "^up $point\$")" -gt "$seen" ] && return 0
            sleep 0.1
        done
    done
    fail "clicks at $point never reached the script"
}
# Ends the session as closing the window does, once every touch begun has reached the game,
# and waits for the game to finish its script.
stop() {
    for _ in $(seq 300); do
        [ "$(in_script '^up ')" -eq "$(in_script '^down ')" ] && break
        sleep 0.1
    done
    kill -TERM "$game_pid"
    wait "$game_pid" || fail "the recording game exited $?"
    game_pid=""
}

# --- 1. a whole session, recorded and replayed ----------------------------------------------------
start session 960x640
wait_for '"kind":"effect","file":"main-page/welcome.mp3"'
click_until 480 174 '"key":"isAdShowing","value":false' # the privacy notice's OK
click_until 480 145 '"kind":"scene","name":"GamePlaySceneSelection"' # play
key F5
click_until 167 420 '"kind":"scene","name":"GamePlaySceneFirst"' # the first level's button
wait_for '"file":"first-level-invitation/fairy-come.mp3"'
click_until 300 280 '"file":"first-level-invitation/movement-of-machine.mp3"' # the machine
# A drag across the room, one small step at a time.
press 300 280
for step in $(seq 1 10); do
    xdotool mousemove --window "$window" $(pixel $((300 + step * 30)) $((280 + step * 2)))
    sleep 0.05
done
release
closed=$(count '"key":"touchState","value":false')
key Escape
wait_more '"key":"touchState","value":false' "$closed" # the exit dialog is open
opened=$(count '"key":"touchState","value":true')
click_until 590 230 '"kind":"sent","name":"showAd"' # its "no"
wait_more '"key":"touchState","value":true' "$opened" # and the level takes touches again
stop

script="$work/session.play"
for line in 'down 480,174' 'key back' 'expect scene GamePlaySceneFirst' 'expect clean' \
    'reply {"calling_method_name":"onCloseReturn"}' '# checkpoint 1 (F5)' \
    'expect scene GamePlaySceneSelection'; do
    grep -qxF -- "$line" "$script" || fail "the recorded script has no line '$line'"
done
grep -q '^move ' "$script" || fail "the drag left no move in the script"
# F5 checks only what the session changed: not the start values the start scene and the splash
# wrote before the first click (a replay writes those itself).
sed -n '/^# checkpoint 1 (F5)$/,/^[^e#]/p' "$script" | grep '^expect stored ' > "$work/f5.stored"
grep -qxF 'expect stored isOnMain false' "$work/f5.stored" ||
    fail "F5 did not check what the session changed: $(cat "$work/f5.stored")"
! grep -E ' (totalCoins|scene_0|soundState|rulesMetaResponce|downloadAdImageComplete) ' \
    "$work/f5.stored" > /dev/null || fail "F5 checked start values: $(cat "$work/f5.stored")"

rm -rf "$work/replay-data"
SDL_VIDEODRIVER=dummy "$game" --headless --script "$script" --trace "$work/replay.trace" \
    --assets "$assets" --data-dir "$work/replay-data" > "$work/replay.out" 2>&1 ||
    fail "the replay did not pass its own checks: $(cat "$work/replay.out")"

# Scene changes, sounds and stored keys, in order, from a trace.
events() {
    python3 - "$1" << 'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e["kind"] == "scene":
        print("scene", e["name"])
    elif e["kind"] in ("effect", "music"):
        print(e["kind"], e["file"])
    elif e["kind"] == "store":
        print("store", e["key"], json.dumps(e["value"]))
PY
}
events "$trace" > "$work/session.events"
events "$work/replay.trace" > "$work/replay.events"
diff "$work/session.events" "$work/replay.events" > "$work/events.diff" ||
    fail "the replay went another way than the session: $(head -n 20 "$work/events.diff")"
echo "ok: a session of $(grep -c . "$script") lines replays with the same $(grep -c . "$work/session.events") events"

# --- 2. the same design points in two window sizes ------------------------------------------------
for size in 960x640 1280x720; do
    start "points-$size" "$size" --level 1 --seed 5
    click_recorded 480 320
    click_recorded 300 440
    stop
    grep -E '^(down|up) ' "$work/points-$size.play" | sort -u > "$work/points-$size.touches"
done
sed -n 2,3p "$work/points-1280x720.play" | tr '\n' ' ' | grep -qx 'seed 5 level 1 ' ||
    fail "a session at a level does not start with its seed and level: $(head -n 3 "$work/points-1280x720.play")"
SDL_VIDEODRIVER=dummy "$game" --headless --script "$work/points-1280x720.play" \
    --assets "$assets" --data-dir "$work/points-replay-data" > "$work/points-replay.out" 2>&1 ||
    fail "the session at level 1 did not replay: $(cat "$work/points-replay.out")"
diff "$work/points-960x640.touches" "$work/points-1280x720.touches" > /dev/null ||
    fail "the window size changed the recorded points: $(paste -d' ' "$work"/points-*.touches)"
grep -qxF 'down 300,440' "$work/points-1280x720.touches" ||
    fail "not the design points: $(cat "$work/points-1280x720.touches")"
echo "ok: clicks at 960x640 and 1280x720 record the same design points"

