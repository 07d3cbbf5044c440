#!/bin/sh
# The executable from outside: --help, a bad option, and a headless launch with a trace that
# shows the start scene's writes and the fade to the next scene.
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
# Background and foreground each leave one line in the trace, repeated calls none.
printf 'wait 0.1\nbackground\nbackground\nwait 5\nforeground\nforeground\nwait 0.1\n' \
    > "$work/away.play"
"$game" --headless --script "$work/away.play" --assets "$assets" --data-dir "$work/away" \
    --trace "$work/away.jsonl" > "$work/away.txt" 2>&1 || fail "the background script exited $?"
[ "$(grep -c '"kind":"background"' "$work/away.jsonl")" -eq 1 ] || fail "not one background line"
[ "$(grep -c '"kind":"foreground"' "$work/away.jsonl")" -eq 1 ] || fail "not one foreground line"
grep -q '"t":0.1[0-9]*,"kind":"foreground"' "$work/away.jsonl" ||
    fail "game time moved in the background"
echo "ok: help, bad option, a traced launch ($next), background and foreground"
