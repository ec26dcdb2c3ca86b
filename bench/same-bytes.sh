#!/usr/bin/env bash
# Runs every form of two builds of vostrel-cli (route, effective, both with --origin, values) on
# the benchmark's trees and on random trees with every edge of the routing (aliases, limits,
# CR LF, LF and lone CR mixed, missing files, files that execute themselves, lines that do more
# than exec), and fails at the first form whose standard output, standard error or exit status
# differs by a byte.
#
# Usage: bench/same-bytes.sh OLD-CLI [--build DIR] [--trees N] [--seed N]
#   OLD-CLI      the build to compare with (for example /work/ref/vostrel-cli-8458c2a)
#   --build DIR  the build whose vostrel-cli and bench tools are used (default build)
#   --trees N    random trees (default 300), seeds from --seed on (default 1)
#   --forms LIST forms to compare, of route effective route-origin effective-origin values
#                (default all)
set -euo pipefail
cd "$(dirname "$0")/.."
old=$(realpath "$1")
shift
build=build
trees=300
seed=1
forms="route effective route-origin effective-origin values"
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2 ;;
    --trees) trees=$2 ;;
    --seed) seed=$2 ;;
    --forms) forms=$2 ;;
    *) echo "same-bytes.sh: unknown option $1 (see the usage at the top of bench/same-bytes.sh)"; exit 2 ;;
  esac
  shift 2
done
new=$(realpath "$build/vostrel-cli")
for tool in vostrel-randtree vostrel-cfgtree vostrel-gentree; do
  [ -x "$build/bench/$tool" ] || cmake --build "$build" --target "$tool" >/dev/null
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-same.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME=$work/config HOME=$work

# Every form of both builds on the tree in $1; the first difference ends the run.
compare_tree() {
  local dir=$1 form status_old status_new
  for form in $forms; do
    set -- "${form%-origin}" ""
    [ "$form" = "${form%-origin}" ] || set -- "$1" --origin
    status_old=0
    "$old" "$1" "$dir/top.cfg" --doomdir "$dir/" ${2:-} >"$work/old.out" 2>"$work/old.err" ||
      status_old=$?
    status_new=0
    "$new" "$1" "$dir/top.cfg" --doomdir "$dir/" ${2:-} >"$work/new.out" 2>"$work/new.err" ||
      status_new=$?
    if [ "$status_old" != "$status_new" ] || ! cmp -s "$work/old.out" "$work/new.out" ||
      ! cmp -s "$work/old.err" "$work/new.err"; then
      echo "DIFFERENT: $form on $dir (exit $status_old and $status_new)"
      cmp "$work/old.out" "$work/new.out" || true
      cmp "$work/old.err" "$work/new.err" || true
      return 1
    fi
  done
}

count=0
for ends in crlf lf; do
  dir=$work/cfg-$ends
  "$build/bench/vostrel-cfgtree" "$dir" 40 990 "$ends" >/dev/null
  compare_tree "$dir"
  count=$((count + 1))
done
for ends in crlf lf; do
  dir=$work/line-$ends
  "$build/bench/vostrel-gentree" "$dir" 40 8 990 "$ends" >/dev/null
  compare_tree "$dir"
  count=$((count + 1))
done
for ((n = seed; n < seed + trees; n++)); do
  dir=$work/random-$n
  "$build/bench/vostrel-randtree" "$dir" "$n"
  compare_tree "$dir"
  rm -rf "$dir"
  count=$((count + 1))
done
echo "same bytes, exit status and error output on $count trees: $forms"
