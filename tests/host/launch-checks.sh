#!/bin/sh
# The executable from outside: --help, a bad option, a headless launch with a trace that shows
# the start scene's writes and the fade to the next scene, the game's diagnostic lines kept off
# the terminal (but in the log file and the trace) unless --verbose, and a replay's closing line.
set -u
game="$1" assets="$2" work="$3"
fail() { echo "FAIL: $*"; exit 1; }
rm -rf "$work" && mkdir -p "$work"

"$game" --help > "$work/help.txt" 2>&1 || fail "--help exited $?"
grep -q -- "--script FILE" "$work/help.txt" || fail "--help does not list --script"

"$game" --no-such-option > "$work/bad.txt" 2>&1
status=$?
[ "$status" -eq 2 ] || fail "a bad option exited $status, not 2"
grep -q "unknown option" "$work/bad.txt" || fail "a bad option printed no clear error"

"$game" --headless --assets "$assets" --data-dir "$work/data" --trace "$work/trace.jsonl" \
    > "$work/run.txt" 2>&1 || fail "the headless launch exited $?"
grep -q '"kind":"store","key":"soundState","value":true' "$work/trace.jsonl" ||
    fail "no start value in the trace"
grep -q '"kind":"scene","name":"Policy"' "$work/trace.jsonl" || fail "no start scene in the trace"
next=$(grep '"kind":"scene"' "$work/trace.jsonl" | sed -n 2p)
[ -n "$next" ] || fail "the start scene did not hand over"
# The splash says when it moves on: a diagnostic line, for the log file and the trace only.
said="splash: on to the main menu"
! grep -qF "$said" "$work/run.txt" || fail "a diagnostic line reached the terminal: $(cat "$work/run.txt")"
grep -qF "$said" "$work/data/tamberlune.log" || fail "the log file has no diagnostic line"
grep -qF "\"line\":\"$said\"" "$work/trace.jsonl" || fail "the trace has no diagnostic line"
! grep -qv ' s  scene \| s  headless run ended$' "$work/run.txt" ||
    fail "a headless launch printed more than its scenes: $(cat "$work/run.txt")"
"$game" --headless --verbose --assets "$assets" --data-dir "$work/data" > "$work/verbose.txt" 2>&1 ||
    fail "the verbose launch exited $?"
grep -qF "$said" "$work/verbose.txt" || fail "--verbose printed no diagnostic line"
# Background and foreground each leave one line in the trace, repeated calls none.
printf 'wait 0.1\nbackground\nbackground\nwait 5\nforeground\nforeground\nwait 0.1\n' \
    > "$work/away.play"
"$game" --headless --script "$work/away.play" --assets "$assets" --data-dir "$work/away" \
    --trace "$work/away.jsonl" > "$work/away.txt" 2>&1 || fail "the background script exited $?"
[ "$(grep -c '"kind":"background"' "$work/away.jsonl")" -eq 1 ] || fail "not one background line"
[ "$(grep -c '"kind":"foreground"' "$work/away.jsonl")" -eq 1 ] || fail "not one foreground line"
grep -q '"t":0.1[0-9]*,"kind":"foreground"' "$work/away.jsonl" ||
    fail "game time moved in the background"
# A replay ends with one line saying how it ended: passed, with its game time, or the failed line.
[ "$(cat "$work/away.txt")" = "play: result passed (0.20 s of game time)" ] ||
    fail "the passing script did not close with its result: $(cat "$work/away.txt")"
printf 'wait 1\nexpect scene NoSuchScreen\n' > "$work/failing.play"
"$game" --headless --script "$work/failing.play" --assets "$assets" --data-dir "$work/away" \
    > "$work/failing.txt" 2>&1
status=$?
[ "$status" -eq 1 ] || fail "the failing script exited $status, not 1"
grep -q "failing.play: line 2: expect scene NoSuchScreen" "$work/failing.txt" &&
    ! grep -q "result passed" "$work/failing.txt" ||
    fail "the failing script did not close with its failed line: $(cat "$work/failing.txt")"
echo "ok: help, bad option, a traced launch ($next), --verbose, background and foreground, closing lines"
