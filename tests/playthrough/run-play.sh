#!/bin/sh
# Runs one play script from an empty data folder: run-play.sh GAME SCRIPT ASSETS DATA
set -eu
game="$1" script="$2" assets="$3" data="$4"
rm -rf "$data"
mkdir -p "$data"
exec "$game" --headless --script "$script" --assets "$assets" --data-dir "$data" \
    --trace "$data/trace.jsonl"
