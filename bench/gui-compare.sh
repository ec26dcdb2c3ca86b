#!/usr/bin/env bash
# The shipped editor measured from outside, as its user meets it, against a minimal Qt 6 program
# that does the same setPlainText: on a virtual X server with a window manager (openbox),
# vostrel-xprobe starts each program, reads its window back from the screen until it settles,
# sends the Route commands' keys through the X server and pings the window as the window manager
# does. Figures: start-up to the first painted window (a valid vsl.ini, no start file), each
# Route command from its key to the painted pane on the 1M-line tree, a 46 MB start file up to
# the first painted window; the longest unanswered ping; the peak resident set from wait4.
# With --vs, a second editor runs in the same rounds instead of the minimal program.
#
# Usage: bench/gui-compare.sh [--build DIR] [--rounds N] [--vs VOSTREL] [--cpus LIST]
#   --build DIR   a build folder with the editor (default build-bench-gui, made when missing with
#                 the project's default build type, as shipped: RelWithDebInfo)
#   --rounds N    interleaved rounds, each in shuffled order (default 5); medians are printed
#   --vs VOSTREL  another editor to compare with (for example a build of an older commit)
#   --cpus LIST   run everything under taskset -c LIST
#   --lines N     lines a file of the tree (default 9900: a routing of a million lines)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench-gui
rounds=5
vs=
cpus=
lines=9900
args=("$@")
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2 ;;
    --rounds) rounds=$2 ;;
    --vs) vs=$(realpath "$2") ;;
    --cpus) cpus=$2 ;;
    --lines) lines=$2 ;;
    *) echo "gui-compare.sh: unknown option $1 (see the usage at the top of bench/gui-compare.sh)"; exit 2 ;;
  esac
  shift 2
done
# Every program runs on the same virtual X server, started once for the whole comparison.
if [ -z "${VOSTREL_GUI_COMPARE_X:-}" ]; then
  source scripts/common.sh
  ensure_packages "${VOSTREL_PACKAGES[@]}" "${VOSTREL_BENCH_PACKAGES[@]}"
  pin=()
  [ -z "$cpus" ] || pin=(taskset -c "$cpus")
  exec "${pin[@]}" xvfb-run -a -s "-screen 0 1280x1024x24 -br" env VOSTREL_GUI_COMPARE_X=1 \
    "$0" "${args[@]}"
fi

targets=(vostrel vostrel-cli vostrel-cfgtree vostrel-measure vostrel-xprobe vostrel-bench-minimal
  vostrel-bench-editor)
if [ ! -x "$build/vostrel" ] || [ ! -x "$build/bench/vostrel-xprobe" ] || [ ! -x "$build/bench/vostrel-bench-editor" ]; then
  cmake -S . -B "$build" -G Ninja -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$build" --target "${targets[@]}" >/dev/null
fi
bin=$(cd "$build" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-gui-compare.XXXXXX")
openbox_pid=
cleanup() {
  [ -z "$openbox_pid" ] || kill "$openbox_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=$work/runtime XDG_CONFIG_HOME=$work/config HOME=$work
mkdir -m 700 "$work/runtime"
openbox >/dev/null 2>&1 &
openbox_pid=$!
for ((i = 0; i < 200; i++)); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done

# The 1M-line tree as operators write it (CR LF), a 46 MB configuration, and the texts the
# routing pane ends with after each command, which the minimal program fills.
tree=$work/tree
"$bin/bench/vostrel-cfgtree" "$tree" 101 "$lines" crlf
big=$work/big.cfg
for ((i = 0; i < 2; i++)); do cat "$tree"/f*.cfg; done >"$big"
for cmd in both route comments doubles; do
  timeout 300 "$bin/bench/vostrel-bench-editor" "$cmd" "$tree" "$tree/top.cfg" "$work/$cmd.txt" >/dev/null
done
rm -f "$tree/vsl.ini"

# Each editor is a copy in a folder of its own, where it finds its vsl.ini, which names the
# tree as the DOOM directory and a server program in it.
printf '#!/bin/sh\n' >"$tree/zserv"
chmod +x "$tree/zserv"
install_editor() {
  mkdir -p "$2"
  cp "$1" "$2/vostrel"
  printf 'doomdir "%s/"\r\nservexe "zserv"\r\n' "$tree" >"$2/vsl.ini"
}
install_editor "$bin/vostrel" "$work/editor"
[ -z "$vs" ] || install_editor "$vs" "$work/editor-vs"

probe=$bin/bench/vostrel-xprobe
minimal=$bin/bench/vostrel-bench-minimal
# The work alone: the command-line tool's forms that make what the Route commands show.
printf 'route\t%s\troute\t%s\t--doomdir\t%s\t--origin\n' "$bin/vostrel-cli" "$tree/top.cfg" "$tree" >"$work/plan"
printf 'effective\t%s\teffective\t%s\t--doomdir\t%s\t--origin\n' "$bin/vostrel-cli" "$tree/top.cfg" "$tree" >>"$work/plan"

# One figure of one program: name, keys, then the program and its arguments. Records the ms
# of the last key (or of the start), the longest ping, and the peak kB.
run() {
  local name=$1 keys=$2
  shift 2
  local out
  # Each run of an editor starts as the first: its folder holds the program and vsl.ini only
  # (no window geometry or recent files kept from the run before).
  case $1 in */vostrel) find "$(dirname "$1")" -mindepth 1 ! -name vostrel ! -name vsl.ini -delete ;; esac
  out=$("$probe" $keys -- "$@") || { echo "$name: the probe failed" >&2; return 0; }
  echo "$name $(awk '{ if (NF == 2) print $1, "-", $2; else print $(NF - 2), $(NF - 1), $NF }' <<<"$out")" >>"$work/times"
}
# Each round's figures, one a line: figure, keys, the arguments for the editor, the minimal
# program's arguments.
cat >"$work/figures" <<EOF
start||-|keys
both|ctrl+b|$tree/top.cfg|keys Ctrl+B=$work/both.txt
route|ctrl+r|$tree/top.cfg|keys Ctrl+R=$work/route.txt
comments|ctrl+r ctrl+e|$tree/top.cfg|keys Ctrl+R=$work/route.txt Ctrl+E=$work/comments.txt
doubles|ctrl+r ctrl+d|$tree/top.cfg|keys Ctrl+R=$work/route.txt Ctrl+D=$work/doubles.txt
startfile||$big|keys $big
EOF
: >"$work/times"
: >"$work/alone"
for ((round = 0; round < rounds; round++)); do
  "$bin/bench/vostrel-measure" "$work/plan" 1 "$round" >>"$work/alone"
  while IFS='|' read -r figure keys edargs minargs; do
    [ "$edargs" = - ] && edargs=
    jobs=("editor" "other")
    for job in $(printf '%s\n' "${jobs[@]}" | shuf); do
      if [ "$job" = editor ]; then
        run "$figure-editor" "$keys" "$work/editor/vostrel" $edargs
      elif [ -n "$vs" ]; then
        run "$figure-other" "$keys" "$work/editor-vs/vostrel" $edargs
      else
        run "$figure-other" "$keys" "$minimal" $minargs
      fi
    done
  done < <(shuf "$work/figures")
done

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print 0; else print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
col() { awk -v c="$1" -v k="$2" '$1 == c && $k != "-" { print $k }' "$work/times" | median; }
alone() { awk -F'\t' -v c="$1" '$1 == c { print $2 }' "$work/alone" | median; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
mb() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

other=${vs:+the editor before}
other=${other:-the minimal Qt program}
echo "Machine: $(nproc) processors${cpus:+ (taskset -c $cpus)}, load average $(cut -d' ' -f1-3 /proc/loadavg) at the end; medians of $rounds interleaved rounds"
echo "Editor: $bin/vostrel ($(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$bin/CMakeCache.txt")) against $other${vs:+ ($vs)}"
echo
echo "| figure | editor ms | other ms | ratio | work alone ms | editor ping ms | other ping ms | editor MB | other MB | ratio |"
echo "|---|---|---|---|---|---|---|---|---|---|"
while IFS='|' read -r figure keys edargs minargs; do
  e=$(col "$figure-editor" 2)
  o=$(col "$figure-other" 2)
  ekb=$(col "$figure-editor" 4)
  okb=$(col "$figure-other" 4)
  case $figure in
    both) w=$(alone effective) ;;
    route) w=$(alone route) ;;
    *) w=- ;;
  esac
  label=$figure
  case $figure in
    start) label="first painted window" ;;
    both) label="Route && Delete both (1M)" ;;
    route) label="Route (1M)" ;;
    comments) label="Delete comments (1M)" ;;
    doubles) label="Delete double commands (1M)" ;;
    startfile) label="start file painted ($(($(wc -c <"$big") / 1000000)) MB)" ;;
  esac
  echo "| $label | $e | $o | $(div "$e" "$o") | $w | $(col "$figure-editor" 3) | $(col "$figure-other" 3) | $(mb "$ekb") | $(mb "$okb") | $(div "$ekb" "$okb") |"
done <"$work/figures"
echo
echo "other: $other. ms: from the start or the key to the last change of the window's pixels;"
echo "work alone: vostrel-cli effective --origin (for Route: route --origin) on the"
echo "same tree; ping: the longest a _NET_WM_PING went unanswered; MB: peak resident set"
