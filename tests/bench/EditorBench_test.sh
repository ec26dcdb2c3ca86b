#!/usr/bin/env bash
# The editor's benchmark program ends each of its Route commands on a small tree as soon as the
# routing pane is painted, with its four figures and the pane's text: a paint that came within
# the first turn of the event loop once went unseen, and each command waited out its bound.
# Usage: EditorBench_test.sh VOSTREL_BENCH_EDITOR VOSTREL_CFGTREE
set -uo pipefail
bench=$1
cfgtree=$2
work=$(mktemp -d "$PWD/editor-bench.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$work/runtime"
"$cfgtree" "$work/tree" 101 20 crlf >/dev/null || exit 1
status=0
for mode in route both comments doubles; do
  # Well under the 60 s a missed paint costs, and well over what the work takes under load.
  out=$(timeout 20 "$bench" "$mode" "$work/tree" "$work/tree/top.cfg" "$work/$mode.txt" 2>/dev/null)
  code=$?
  if [ "$code" -ne 0 ] || ! [[ $out =~ ^[0-9.]+\ [0-9]+\ [0-9]+\ [0-9.]+$ ]] || [ ! -s "$work/$mode.txt" ]; then
    echo "$mode: exit status $code, printed \"$out\""
    status=1
  fi
done
grep -q "^\[" "$work/route.txt" || { echo "route: the pane's text holds no file header"; status=1; }
exit "$status"
