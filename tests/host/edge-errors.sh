#!/bin/bash
# Bad input at the executable's edges: each case is a way to start the game, the exit status it
# must end with, and the one line it must print (or, for what only the log sees, log).
# Usage: edge-errors.sh GAME ASSETS WORK
set -u
game="$1" assets="$2" work="$3"
rm -rf "$work" && mkdir -p "$work"
failures=0

# The fixtures: a plain file, an empty folder, a folder with no game content, a folder for a
# script, hostile scripts (too big, binary, 600 bad lines, a point past the float range), a store
# on a full disk, and an asset folder whose splash scene is a chain of 12,000 nested scene files.
touch "$work/plain-file"
mkdir -p "$work/empty-folder" "$work/script-folder" "$work/full-disk" "$work/not-assets"
echo "holiday photos" >"$work/not-assets/notes.txt"
truncate -s 9M "$work/huge.play"
head -c 65536 "$game" >"$work/binary.play"
for i in $(seq 600); do echo "jump $i"; done >"$work/many-errors.play"
printf 'tap 1e39,1e39\n' >"$work/far-point.play"
long_path="$work/$(printf 'x%.0s' $(seq 120000))"
ln -s /dev/full "$work/full-disk/settings.sqlite"
mkdir -p "$work/deep-assets/scenes"
for entry in "$assets"/*; do
  [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$work/deep-assets/"
done
for entry in "$assets"/scenes/*; do ln -s "$entry" "$work/deep-assets/scenes/"; done
rm "$work/deep-assets/scenes/splashLandPel.csb"
(
  cd "$work/deep-assets/scenes" || exit 1
  next=splashLandPel.csb
  for i in $(seq 1 12000); do
    printf '{"root":{"name":"n%d","children":[{"name":"next","type":"file","file":"chain%d.csb"}]}}' \
      "$i" "$i" >"$next"
    next="chain$i.csb"
  done
  printf '{"root":{"name":"last"}}' >"$next"
)

# check NAME STATUS LINE ENV... -- ARGS...: runs the game and compares. Every line it prints
# must fit a terminal line (a hostile path or file is cut down, not echoed whole).
check() {
  local name="$1" want="$2" line="$3"
  shift 3
  local envs=()
  while [ "$1" != "--" ]; do envs+=("$1"); shift; done
  shift
  env "${envs[@]}" "$game" "$@" >"$work/$name.out" 2>&1
  local status=$?
  if [ "$status" -ne "$want" ]; then
    echo "FAIL $name: exit $status, not $want"; sed 's/^/  | /' "$work/$name.out" | tail -5
    failures=$((failures + 1))
  elif ! grep -qF -- "$line" "$work/$name.out"; then
    echo "FAIL $name: no line with \"$line\""; sed 's/^/  | /' "$work/$name.out" | tail -5
    failures=$((failures + 1))
  elif [ "$(wc -L <"$work/$name.out")" -gt 400 ]; then
    echo "FAIL $name: a line of $(wc -L <"$work/$name.out") characters"
    failures=$((failures + 1))
  else
    echo "ok   $name: exit $status, \"$(grep -F -m1 -- "$line" "$work/$name.out" | cut -c1-110)\""
  fi
}
# one_line NAME: the case printed exactly one line.
one_line() {
  if [ "$(wc -l <"$work/$1.out")" -ne 1 ]; then
    echo "FAIL $1: $(wc -l <"$work/$1.out") lines, not one"; failures=$((failures + 1))
  fi
}

run=(--headless --data-dir "$work/data")
check missing-assets 2 "no assets folder '$work/none'" -- "${run[@]}" --assets "$work/none"
check empty-assets-value 2 "bad value for --assets" -- "${run[@]}" --assets ""
check file-as-assets 2 "is not a folder" -- "${run[@]}" --assets "$work/plain-file"
check empty-assets 2 "the assets folder '$work/empty-folder' is empty" -- \
  "${run[@]}" --assets "$work/empty-folder"
if [ "$(id -u)" -ne 0 ]; then
  mkdir -p "$work/locked/inside" && chmod 000 "$work/locked"
  check unreadable-assets 2 "cannot read the assets folder '$work/locked'" -- \
    "${run[@]}" --assets "$work/locked"
  chmod 755 "$work/locked"
else
  echo "skip unreadable-assets: permissions do not bind the superuser"
fi
check no-game-content 2 "the assets folder '$work/not-assets' holds no game content" -- \
  "${run[@]}" --assets "$work/not-assets"
one_line no-game-content
check data-dir-is-a-file 2 "cannot make the data folder '$work/plain-file': Not a directory" -- \
  --headless --assets "$assets" --data-dir "$work/plain-file"
one_line data-dir-is-a-file
check data-dir-cannot-be-made 2 "cannot make the data folder '$work/plain-file/data'" -- \
  --headless --assets "$assets" --data-dir "$work/plain-file/data"
one_line data-dir-cannot-be-made
check data-dir-unwritable 2 "cannot write in the data folder '/proc'" -- \
  --headless --assets "$assets" --data-dir /proc
one_line data-dir-unwritable
check folder-as-script 2 "cannot read the play script '$work/script-folder'" -- \
  "${run[@]}" --assets "$assets" --script "$work/script-folder"
check device-as-script 2 "the play script '/dev/zero': it is not a file" -- \
  "${run[@]}" --assets "$assets" --script /dev/zero
check huge-script 2 "is larger than 8 MiB" -- "${run[@]}" --assets "$assets" --script "$work/huge.play"
check binary-script 2 "is not text" -- "${run[@]}" --assets "$assets" --script "$work/binary.play"
one_line binary-script
check many-errors 2 "... and 580 more" -- \
  "${run[@]}" --assets "$assets" --script "$work/many-errors.play"
[ "$(wc -l <"$work/many-errors.out")" -eq 21 ] ||
  { echo "FAIL many-errors: $(wc -l <"$work/many-errors.out") lines, not 21"; failures=$((failures + 1)); }
check long-path 2 "cannot read the play script '$work/xxx" -- \
  "${run[@]}" --assets "$assets" --script "$long_path"
check far-point 2 "bad target '1e39,1e39'" -- \
  "${run[@]}" --assets "$assets" --script "$work/far-point.play"
check seed-with-spaces 2 "bad value for --seed: ' 7'" -- "${run[@]}" --assets "$assets" --seed " 7"
check address-with-space 2 "bad value for --promo-server: 'http://host/a b'" -- \
  "${run[@]}" --assets "$assets" --promo-server "http://host/a b"
check missing-script 2 "cannot read the play script '$work/none.play'" -- \
  "${run[@]}" --assets "$assets" --script "$work/none.play"
check server-without-host 2 "bad value for --promo-server: 'http://'" -- \
  "${run[@]}" --assets "$assets" --promo-server http://
check unclear-switch 2 "bad value in TAMBERLUNE_HEADLESS: 'maybe'" TAMBERLUNE_HEADLESS=maybe -- \
  --assets "$assets" --data-dir "$work/data"
check trace-on-full-disk 1 "cannot write the trace to '/dev/full': No space left on device" -- \
  "${run[@]}" --assets "$assets" --trace /dev/full
check store-on-full-disk 0 "no space left on the disk to write" -- \
  --headless --assets "$assets" --data-dir "$work/full-disk"
if ls "$work/full-disk" | grep -q damaged; then
  echo "FAIL store-on-full-disk: the store was moved aside"; failures=$((failures + 1))
fi
check deep-scene-files 0 "files nest more than 64 deep" -- \
  --headless --assets "$work/deep-assets" --data-dir "$work/deep-data"

# A read-only store that is sound is read, not moved aside. The superuser writes through
# permissions, but not through the immutable attribute.
mkdir -p "$work/read-only"
"$game" --headless --assets "$assets" --data-dir "$work/read-only" >/dev/null 2>&1
store="$work/read-only/settings.sqlite"
if [ "$(id -u)" -eq 0 ]; then protect="chattr +i" unprotect="chattr -i"; else
  protect="chmod 444" unprotect="chmod 644"; fi
if $protect "$store" 2>/dev/null; then
  check read-only-store 0 "is read-only: its settings are read" -- \
    --headless --assets "$assets" --data-dir "$work/read-only"
  $unprotect "$store"
  if ls "$work/read-only" | grep -q damaged; then
    echo "FAIL read-only-store: the store was moved aside"; failures=$((failures + 1))
  fi
else
  echo "skip read-only-store: the store cannot be made read-only here"
fi

[ "$failures" -eq 0 ] || { echo "$failures case(s) failed"; exit 1; }
