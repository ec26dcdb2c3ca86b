#!/usr/bin/env bash
# Times vostrel-cli route and effective as whole processes against cat of the same files and
# against the C preprocessor on the tree's C twin, interleaved, and prints the medians, the
# ratios to cat and the peak memory.
#
# Usage: bench/compare.sh [BUILD_DIR] [RUNS]
#   BUILD_DIR  a Release build folder (default build-bench, configured and built when missing)
#   RUNS       runs of each command per tree (default 7); the median of them is printed
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-7}

for tool in cpp /usr/bin/time awk; do
  command -v "$tool" >/dev/null || { echo "compare.sh needs $tool (packages cpp, time, gawk)"; exit 2; }
done
if [ ! -x "$build/vostrel-cli" ] || [ ! -x "$build/bench/vostrel-gentree" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOSTREL_GUI=OFF \
    -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target vostrel-cli vostrel-gentree >/dev/null
fi
cli=$(cd "$build" && pwd)/vostrel-cli
gentree=$(cd "$build" && pwd)/bench/vostrel-gentree

work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT

# name, files, content lines a file: 101 files with fan-out 8, as operators' trees hold few
# large files; the largest tree's routing stays just under the routing's 64 MiB cap.
trees=("100k 101 990" "1M 101 9900" "max 101 22000")

# Wall milliseconds and peak resident kilobytes of one run, output thrown away.
measure() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>&1 || true
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", (e - s) * 1000 }'
  printf ' %s\n' "$(tail -n 1 "$work/rss")"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

printf '%-5s %-5s %9s %7s | %9s %6s %7s | %9s %6s %7s | %9s %6s\n' tree ends "routing" "cat ms" \
  "route ms" "x cat" "peak MB" "eff. ms" "x cat" "peak MB" "cpp ms" "x cat"
for tree in "${trees[@]}"; do
  read -r name files lines <<<"$tree"
  for ends in crlf lf; do
    dir=$work/$name-$ends/
    "$gentree" "$dir" "$files" 8 "$lines" "$ends"
    routingMB=$("$cli" route "$dir/top.cfg" --doomdir "$dir" | wc -c | awk '{ printf "%.1f", $1 / 1e6 }')
    : >"$work/times"
    for ((i = 0; i < runs; i++)); do
      for cmd in cat route effective cpp; do
        case $cmd in
          cat) line=$(measure sh -c 'cat "$0"f*.cfg' "$dir") ;;
          route | effective) line=$(measure "$cli" "$cmd" "$dir/top.cfg" --doomdir "$dir") ;;
          cpp) line=$(measure cpp -P "$dir/top.h") ;;
        esac
        echo "$cmd $line" >>"$work/times"
      done
    done
    ms() { awk -v c="$1" '$1 == c { print $2 }' "$work/times" | median; }
    mb() { awk -v c="$1" '$1 == c { print $3 }' "$work/times" | median | awk '{ printf "%.1f", $1 / 1024 }'; }
    cat=$(ms cat)
    route=$(ms route)
    effective=$(ms effective)
    cppms=$(ms cpp)
    ratio() { awk -v a="$1" -v b="$cat" 'BEGIN { printf "%.1f", a / b }'; }
    printf '%-5s %-5s %8sMB %7.1f | %9.1f %6s %7s | %9.1f %6s %7s | %9.1f %6s\n' "$name" "$ends" \
      "$routingMB" "$cat" "$route" "$(ratio "$route")" "$(mb route)" "$effective" \
      "$(ratio "$effective")" "$(mb effective)" "$cppms" "$(ratio "$cppms")"
    rm -rf "$dir"
  done
done
echo "medians of $runs interleaved runs; peak MB is the largest resident set of the process"
