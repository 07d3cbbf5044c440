#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer) and
# runs each briefly from its seed inputs, sharing SECONDS among them; a crash or a broken check
# fails the run and shows the end of that target's log.
# Usage: tests/fuzz/run.sh [SECONDS] [JOBS]   (from anywhere; works in build/fuzz)
set -euo pipefail
cd "$(dirname "$0")/../.."
total="${1:-20}"
jobs="${2:-$(nproc)}"
out=build/fuzz
mkdir -p "$out/obj"

packages=(sdl2 SDL2_image SDL2_mixer sqlite3 jansson libcurl pixman-1 libpng)
read -r -a cflags <<<"$(pkg-config --cflags "${packages[@]}")"
read -r -a libs <<<"$(pkg-config --libs "${packages[@]}")"
launcher=()
command -v ccache >/dev/null && launcher=(ccache)
compile=("${launcher[@]}" clang++ -std=c++20 -O1 -g -w -I. "${cflags[@]}")
instrument=(-fsanitize=fuzzer-no-link,address,undefined)
link=(-fsanitize=fuzzer,address,undefined)

# The engine (without the JNI backend and the browser's transfers) and the bridge's sources,
# compiled once per run in parallel; the bridge target links them all.
mapfile -t engine < <(find engine -name '*.cpp' ! -path 'engine/platform/jni/*' \
  ! -path 'engine/net/fetch/*' | sort)
bridge=(ads/NativeEntry.cpp ads/NDKHelper.cpp ads/SendMessageWithParams.cpp)
printf '%s\n' "${engine[@]}" "${bridge[@]}" |
  xargs -P "$jobs" -I{} sh -c 's="$1"; shift; exec "$@" -c "$s" -o "$0/obj/$(echo "$s" | tr / _).o"' \
    "$out" {} "${compile[@]}" "${instrument[@]}"
objects=()
for source in "${engine[@]}" "${bridge[@]}"; do
  objects+=("$out/obj/$(echo "$source" | tr / _).o")
done

"${compile[@]}" "${link[@]}" tests/fuzz/promotion_parsers_fuzz.cpp ads/PromotionRules.cpp \
  ads/PromotionExitList.cpp ads/PromotionLinks.cpp engine/net/WebAddress.cpp \
  -o "$out/promotion_parsers_fuzz"
"${compile[@]}" "${link[@]}" tests/fuzz/picture_header_fuzz.cpp engine/io/PictureHeader.cpp \
  -o "$out/picture_header_fuzz"
"${compile[@]}" "${link[@]}" tests/fuzz/bridge_reply_fuzz.cpp "${objects[@]}" "${libs[@]}" \
  -lpthread -o "$out/bridge_reply_fuzz"

# target name, seed folder
targets=(
  "promotion_parsers_fuzz tests/fuzz/seeds"
  "picture_header_fuzz tests/fuzz/picture-seeds"
  "bridge_reply_fuzz tests/fuzz/bridge-seeds"
)
share=$(( total / ${#targets[@]} ))
(( share >= 1 )) || share=1
for entry in "${targets[@]}"; do
  read -r target seeds <<<"$entry"
  rm -rf "$out/corpus-$target" && cp -r "$seeds" "$out/corpus-$target"
  echo "== fuzzing $target for $share s"
  if ! SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$out/$target" "$out/corpus-$target" \
      -max_total_time="$share" -print_final_stats=1 2>"$out/$target.log"; then
    tail -40 "$out/$target.log"
    exit 1
  fi
  grep -E "number_of_executed_units|average_exec_per_sec" "$out/$target.log" | sed "s/^/$target: /" || true
done
