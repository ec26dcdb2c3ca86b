#!/usr/bin/env bash
# Runs values and check of two builds of vostrel-cli on the benchmark's trees and on random
# launches (bench/launchtree.cpp: set-once, clamped and refused values, toggle, aliases, exec,
# ";" lines, quotes with escapes, byte-order marks, lone CRs, NULs, long lines, WADs and "+"
# arguments), and fails at the first launch whose standard output, error output or exit status
# differs by a byte.
#
# Usage: bench/same-values.sh OLD-CLI [--build DIR] [--trees N] [--seed N]
#   OLD-CLI      the build to compare with
#   --build DIR  the build whose vostrel-cli and bench tools are used (default build-bench)
#   --trees N    random launches (default 300), seeds from --seed on (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
shift
build=build-bench
trees=300
seed=1
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2 ;;
    --trees) trees=$2 ;;
    --seed) seed=$2 ;;
    *) echo "same-values.sh: unknown option $1 (see the usage at the top of bench/same-values.sh)"; exit 2 ;;
  esac
  shift 2
done
for tool in vostrel-cli bench/vostrel-launchtree bench/vostrel-cfgtree bench/vostrel-gentree; do
  [ -x "$build/$tool" ] || cmake --build "$build" --target "$(basename "$tool")" >/dev/null
done
new=$(realpath "$build/vostrel-cli")
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-same-values.XXXXXX")
trap 'rm -rf "$work"' EXIT
# No settings file of a user reaches either build.
export XDG_CONFIG_HOME=$work/config HOME=$work

# values and check of both builds on the tree in $1, with the server arguments after it.
compare_launch() {
  local dir=$1 form status_old status_new
  shift
  for form in values check; do
    status_old=0
    "$old" "$form" "$dir/top.cfg" --doomdir "$dir/" -- "$@" >"$work/old.out" 2>"$work/old.err" ||
      status_old=$?
    status_new=0
    "$new" "$form" "$dir/top.cfg" --doomdir "$dir/" -- "$@" >"$work/new.out" 2>"$work/new.err" ||
      status_new=$?
    if [ "$status_old" != "$status_new" ] || ! cmp -s "$work/old.out" "$work/new.out" ||
      ! cmp -s "$work/old.err" "$work/new.err"; then
      echo "DIFFERENT: $form on $dir -- $* (exit $status_old and $status_new)"
      cmp "$work/old.out" "$work/new.out" || true
      cmp "$work/old.err" "$work/new.err" || true
      trap - EXIT
      echo "kept in $work"
      return 1
    fi
  done
}

count=0
for ends in crlf lf; do
  dir=$work/cfg-$ends
  "$build/bench/vostrel-cfgtree" "$dir" 101 990 "$ends" >/dev/null
  compare_launch "$dir"
  dir=$work/line-$ends
  "$build/bench/vostrel-gentree" "$dir" 101 8 990 "$ends" >/dev/null
  compare_launch "$dir"
  count=$((count + 2))
done
for ((n = seed; n < seed + trees; n++)); do
  dir=$work/random-$n
  "$build/bench/vostrel-launchtree" "$dir" "$n"
  mapfile -t args <"$dir/args.txt"
  compare_launch "$dir" ${args[@]+"${args[@]}"}
  rm -rf "$dir"
  count=$((count + 1))
done
echo "same output, error output and exit status of values and check on $count launches"
