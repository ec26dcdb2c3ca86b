#!/usr/bin/env bash
# The editor's figures against a minimal Qt 6 program that does the same with a bare
# QPlainTextEdit, both on a virtual X server: the first painted window, "Route && Delete
# both" and the other Route commands from the command to the painted pane, and opening and
# saving a large configuration. Prints medians of interleaved runs, the ratios, the longest
# time the editor's event loop stood still, and the peak memory of both.
#
# Usage: bench/gui-compare.sh [BUILD_DIR] [RUNS] [FIGURE]
#   BUILD_DIR  a build folder with the editor (default build-bench-gui, a Release build made
#              when missing)
#   RUNS       runs of each program per figure (default 5)
#   FIGURE     all (default), or open-save for opening and saving the large configuration
#              alone (from the menu, and as the start file up to the first painted window)
set -euo pipefail
cd "$(dirname "$0")/.."
# Every program runs on the same virtual X server, started once for the whole comparison.
if [ -z "${VOSTREL_GUI_COMPARE_X:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "gui-compare.sh needs xvfb-run (package xvfb)"; exit 2; }
  exec xvfb-run -a -s "-screen 0 1280x1024x24" env VOSTREL_GUI_COMPARE_X=1 "$0" "$@"
fi
build=${1:-build-bench-gui}
runs=${2:-5}
figure=${3:-all}
case $figure in
  all | open-save) ;;
  *) echo "gui-compare.sh: FIGURE is all or open-save, not $figure"; exit 2 ;;
esac

for tool in /usr/bin/time awk; do
  command -v "$tool" >/dev/null || { echo "gui-compare.sh needs $tool (packages time, gawk)"; exit 2; }
done
if [ ! -x "$build/bench/vostrel-bench-editor" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target vostrel-cli vostrel-gentree vostrel-bench-minimal \
    vostrel-bench-editor >/dev/null
fi
bin=$(cd "$build" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-gui-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"

# The 1M-line tree (101 files, fan-out 8), its effective routing as the pane shows it, and a
# configuration of about 50 MB.
tree=$work/tree/
"$bin/bench/vostrel-gentree" "$tree" 101 8 9900 crlf
if [ "$figure" = all ]; then
  "$bin/vostrel-cli" route "$tree/top.cfg" --doomdir "$tree" >"$work/route.txt"
  "$bin/vostrel-cli" effective "$tree/top.cfg" --doomdir "$tree" >"$work/effective.txt"
fi
mkdir -p "$work/settings"
big=$work/big.cfg
for ((i = 0; i < 2; i++)); do cat "$tree"f*.cfg; done >"$big"

# One run: its first output word (ms), the event loop's longest stand-still (second word,
# editor only) and the peak resident kilobytes.
measure() {
  /usr/bin/time -f 'rss %M' -o "$work/rss" "$@" 2>/dev/null | tail -n 1 | tr '\n' ' '
  awk '/^rss/ { print $2 }' "$work/rss"
}
# The whole process from start to its first painted window, in ms.
measure_start() {
  local start end
  start=$EPOCHREALTIME
  /usr/bin/time -f 'rss %M' -o "$work/rss" "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f ", (e - s) * 1000 }'
  awk '/^rss/ { print $2 }' "$work/rss"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/times"
for ((i = 0; i < runs; i++)); do
  echo "open-save-editor $(measure "$bin/bench/vostrel-bench-editor" open-save "$tree" "$big" "$work/out1.cfg")" >>"$work/times"
  echo "open-save-minimal $(measure "$bin/bench/vostrel-bench-minimal" open-save "$big" "$work/out2.cfg")" >>"$work/times"
  echo "open-start-editor $(measure "$bin/bench/vostrel-bench-editor" open-start "$work/settings" "$big")" >>"$work/times"
  echo "open-start-minimal $(measure "$bin/bench/vostrel-bench-minimal" open-start "$big")" >>"$work/times"
  [ "$figure" = open-save ] && continue
  echo "start-editor $(measure_start "$bin/bench/vostrel-bench-editor" start "$work/settings")" >>"$work/times"
  echo "start-minimal $(measure_start "$bin/bench/vostrel-bench-minimal" start)" >>"$work/times"
  for cmd in both route comments doubles; do
    echo "$cmd-editor $(measure "$bin/bench/vostrel-bench-editor" "$cmd" "$tree" "$tree/top.cfg" "$work/$cmd-pane.txt")" >>"$work/times"
  done
  echo "fill-route-minimal $(measure "$bin/bench/vostrel-bench-minimal" fill "$work/route.txt")" >>"$work/times"
  echo "fill-effective-minimal $(measure "$bin/bench/vostrel-bench-minimal" fill "$work/effective.txt")" >>"$work/times"
  echo "fill-comments-minimal $(measure "$bin/bench/vostrel-bench-minimal" fill "$work/comments-pane.txt" "$work/route.txt")" >>"$work/times"
  echo "fill-doubles-minimal $(measure "$bin/bench/vostrel-bench-minimal" fill "$work/doubles-pane.txt" "$work/route.txt")" >>"$work/times"
done

col() { awk -v c="$1" -v k="$2" '$1 == c { print $k }' "$work/times" | median; }
row() {  # label, editor key, minimal key
  local e m
  e=$(col "$2" 2)
  m=$(col "$3" 2)
  printf '%-28s %9.1f %9.1f %6.2f' "$1" "$e" "$m" "$(awk -v a="$e" -v b="$m" 'BEGIN { print a / b }')"
  if [ "$2" != start-editor ]; then
    printf ' %9s %9s' "$(col "$2" 3)" "$(col "$2" 4)"
    printf ' %8.1f %8.1f\n' "$(awk -v k="$(col "$2" 5)" 'BEGIN { print k / 1024 }')" \
      "$(awk -v k="$(col "$3" 3)" 'BEGIN { print k / 1024 }')"
  else
    printf ' %9s %9s %8.1f %8.1f\n' "-" "-" "$(awk -v k="$(col "$2" 3)" 'BEGIN { print k / 1024 }')" \
      "$(awk -v k="$(col "$3" 3)" 'BEGIN { print k / 1024 }')"
  fi
}
printf '%-28s %9s %9s %6s %9s %9s %8s %8s\n' figure "editor ms" "Qt ms" ratio "stall ms" "other ms" "ed. MB" "Qt MB"
big_mb=$(($(wc -c <"$big") / 1000000))
if [ "$figure" = open-save ]; then
  row "open and save ($big_mb MB)" open-save-editor open-save-minimal
  row "start file painted ($big_mb MB)" open-start-editor open-start-minimal
  echo "medians of $runs interleaved runs; stall: the longest time the editor's event loop stood still"
  exit 0
fi
row "first painted window" start-editor start-minimal
row "Route && Delete both (1M)" both-editor fill-effective-minimal
row "Route (1M)" route-editor fill-route-minimal
row "Delete comments (1M)" comments-editor fill-comments-minimal
row "Delete double commands (1M)" doubles-editor fill-doubles-minimal
row "open and save ($big_mb MB)" open-save-editor open-save-minimal
row "start file painted ($big_mb MB)" open-start-editor open-start-minimal
echo "medians of $runs interleaved runs; stall: the longest time the editor's event loop stood still"
echo "(Qt's own filling of the pane, for a Route command); other: the longest stand-still but that one"
