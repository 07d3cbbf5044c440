#!/bin/sh
# The executable against the loopback promotion server: --promo-server reaches the downloader,
# and a launch stores both texts and the three pictures.
set -u
game="$1" assets="$2" work="$3" server="$4" script="$5"
rm -rf "$work" && mkdir -p "$work"
python3 "$server" --lifetime 60 > "$work/server.out" 2> "$work/server.err" &
pid=$!
trap 'kill $pid 2>/dev/null' EXIT
port=""
for _ in $(seq 1 50); do
  port=$(head -n 1 "$work/server.out" 2>/dev/null)
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: the promotion server did not start"; exit 1; }
"$game" --headless --assets "$assets" --data-dir "$work/data" --trace "$work/trace.jsonl" \
    --promo-server "http://127.0.0.1:$port" --script "$script"
