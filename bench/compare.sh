#!/usr/bin/env bash
# Times every form of vostrel-cli as a whole process against cat of the same files and against
# a naive routing program, all run by one timer straight from fork and exec (no shell), output
# to /dev/null, in interleaved rounds of shuffled order, and prints markdown tables of the
# medians: wall time, its ratio to cat, processor time, peak resident set, page faults per MB
# read. With --vs, the same forms of a second vostrel-cli run in the same rounds, side by side,
# with the ratio of each, after a check that both give the same bytes.
#
# Usage: bench/compare.sh [--build DIR] [--rounds N] [--vs CLI] [--cpus LIST] [--trees LIST]
#                         [--ends LIST]
#   --build DIR   a build folder (default build-bench, configured and built when missing, with
#                 the project's default build type, as shipped: RelWithDebInfo)
#   --rounds N    timed rounds (default 9); the medians of them are printed
#   --vs CLI      another vostrel-cli to compare with (for example a build of an older commit)
#   --cpus LIST   run everything under taskset -c LIST (0,1: as on a machine of two processors)
#   --trees LIST  trees to run, of cfg-100k cfg-1M cfg-max line-100k line-1M line-max (default
#                 all): cfg trees are written as operators write configurations, line trees hold
#                 one command a line
#   --ends LIST   line ends, of crlf lf (default both)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-bench
rounds=9
vs=
cpus=
trees="cfg-100k cfg-1M cfg-max line-100k line-1M line-max"
ends_list="crlf lf"
while [ $# -gt 0 ]; do
  case $1 in
    --build) build=$2 ;;
    --rounds) rounds=$2 ;;
    --vs) vs=$(realpath "$2") ;;
    --cpus) cpus=$2 ;;
    --trees) trees=$2 ;;
    --ends) ends_list=$2 ;;
    *) echo "compare.sh: unknown option $1 (see the usage at the top of bench/compare.sh)"; exit 2 ;;
  esac
  shift 2
done
if [ -n "$cpus" ] && [ -z "${VOSTREL_COMPARE_PINNED:-}" ]; then
  VOSTREL_COMPARE_PINNED=1 exec taskset -c "$cpus" "$0" --build "$build" --rounds "$rounds" \
    ${vs:+--vs "$vs"} --cpus "$cpus" --trees "$trees" --ends "$ends_list"
fi

source scripts/common.sh
ensure_packages "${VOSTREL_PACKAGES[@]}"
tools=(vostrel-cli bench/vostrel-measure bench/vostrel-cfgtree bench/vostrel-gentree bench/vostrel-naive
  bench/vostrel-launchtree)
for tool in "${tools[@]}"; do
  if [ ! -x "$build/$tool" ]; then
    cmake -S . -B "$build" -G Ninja -DVOSTREL_GUI=OFF \
      -DBUILD_TESTING=OFF >/dev/null
    cmake --build "$build" --target vostrel-cli vostrel-measure vostrel-cfgtree vostrel-gentree \
      vostrel-naive vostrel-launchtree >/dev/null
    break
  fi
done
bin=$(cd "$build" && pwd)
cli=$bin/vostrel-cli
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-compare.XXXXXX")
trap 'rm -rf "$work"' EXIT
# No settings file of a user reaches the tool: relative exec paths and the launch come from the
# tree alone. values reads no WAD (the tree's folder holds no game IWAD the server looks for);
# values-wad names the tree's bench.wad, an IWAD of 32 maps, as the server's arguments do.
export XDG_CONFIG_HOME=$work/config HOME=$work

forms=(route effective route-origin effective-origin values values-wad)
# The arguments of one form on a tree.
form_args() {
  local form=$1 dir=$2
  case $form in
    *-origin) echo "${form%-origin}" "$dir/top.cfg" --doomdir "$dir" --origin ;;
    values-wad) echo values "$dir/top.cfg" --doomdir "$dir" -- -iwad bench.wad ;;
    *) echo "$form" "$dir/top.cfg" --doomdir "$dir" ;;
  esac
}

# Lines a file for each size; the largest routes to just under the routing's 64 MiB cap.
lines_of() {
  case $1 in
    cfg-100k) echo 990 ;; cfg-1M) echo 9900 ;; cfg-max) echo 23400 ;;
    line-100k) echo 990 ;; line-1M) echo 9900 ;; line-max) echo 22000 ;;
  esac
}
write_tree() {
  local tree=$1 ends=$2 dir=$3
  case $tree in
    cfg-*) "$bin/bench/vostrel-cfgtree" "$dir" 101 "$(lines_of "$tree")" "$ends" ;;
    line-*)
      "$bin/bench/vostrel-gentree" "$dir" 101 8 "$(lines_of "$tree")" "$ends"
      rm -f "$dir"/*.h ;;
  esac
  "$bin/bench/vostrel-launchtree" --wad "$dir/bench.wad" 32
}

# Writes the plan of one tree: cat of its files, the naive program, each form of each build.
write_plan() {
  local tree=$1 dir=$2 plan=$3 form
  {
    printf 'cat\tcat\t%s' "$dir/top.cfg"
    for ((i = 0; i < 101; i++)); do printf '\t%s' "$dir/f$i.cfg"; done
    printf '\n'
    printf 'naive\t%s\troute\t%s\t--doomdir\t%s\n' "$bin/bench/vostrel-naive" "$dir/top.cfg" "$dir"
    printf 'naive-origin\t%s\troute\t%s\t--doomdir\t%s\t--origin\n' "$bin/bench/vostrel-naive" \
      "$dir/top.cfg" "$dir"
    for form in "${forms[@]}"; do
      printf '%s\t%s' "$form" "$cli"; printf '\t%s' $(form_args "$form" "$dir"); printf '\n'
      if [ -n "$vs" ]; then
        printf 'vs-%s\t%s' "$form" "$vs"; printf '\t%s' $(form_args "$form" "$dir"); printf '\n'
      fi
    done
    if [[ $tree == *-100k ]]; then
      printf 'start\t%s\t--version\n' "$cli"
      if [ -n "$vs" ]; then printf 'vs-start\t%s\t--version\n' "$vs"; fi
    fi
  } >"$plan"
}

# What a command gives: its standard output, error output and exit status, as one checksum.
sums() {
  local out err
  out=$({ "$@" 2>"$work/err" && echo 0 >"$work/rc" || echo $? >"$work/rc"; } | sha256sum | cut -c1-16)
  err=$(sha256sum <"$work/err" | cut -c1-16)
  echo "$out $err $(cat "$work/rc")"
}

field() { awk -F'\t' -v n="$1" -v k="$2" '$1 == n { print $k }' "$work/result"; }
div() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "" && b > 0) printf "%.2f", a / b; else print "-" }'; }
perMB() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "") print "-"; else printf "%.0f", a / b }'; }
mb() { awk -v k="$1" 'BEGIN { if (k == "") print "-"; else printf "%.1f", k / 1024 }'; }

echo "Machine: $(nproc) processors for this run${cpus:+ (taskset -c $cpus)}, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
buildType=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$bin/CMakeCache.txt" 2>/dev/null)
echo "Build: $cli (${buildType:-unknown build type})${vs:+, against $vs}; medians of $rounds interleaved rounds of shuffled order"
status=0
for tree in $trees; do
  for ends in $ends_list; do
    dir=$work/$tree-$ends
    write_tree "$tree" "$ends" "$dir"
    readMB=$(cat "$dir"/*.cfg | wc -c | awk '{ printf "%.1f", $1 / 1e6 }')
    routingMB=$("$cli" route "$dir/top.cfg" --doomdir "$dir" | wc -c | awk '{ printf "%.1f", $1 / 1e6 }')
    routingLines=$("$cli" route "$dir/top.cfg" --doomdir "$dir" | wc -l)
    for origin in "" --origin; do
      if ! cmp -s <("$cli" route "$dir/top.cfg" --doomdir "$dir" $origin) \
        <("$bin/bench/vostrel-naive" route "$dir/top.cfg" --doomdir "$dir" $origin); then
        echo "$tree $ends: the naive program's routing ${origin:+with $origin }differs from route's"
        status=1
      fi
    done
    if [ -n "$vs" ]; then
      for form in "${forms[@]}"; do
        a=$(sums "$cli" $(form_args "$form" "$dir"))
        b=$(sums "$vs" $(form_args "$form" "$dir"))
        [ "$a" = "$b" ] || { echo "$tree $ends: $form differs: $a against $b (output, errors, status)"; status=1; }
      done
    fi
    write_plan "$tree" "$dir" "$work/plan"
    "$bin/bench/vostrel-measure" "$work/plan" "$rounds" >"$work/result"
    cat_ms=$(field cat 2)
    awk -F'\t' -v t="$tree $ends" '$6 != 0 && $1 !~ /^(vs-)?values/ { print t ": " $1 " exited with " $6 }' "$work/result"
    echo
    echo "**$tree, $ends**: $readMB MB read in 102 files, routing $routingMB MB in $routingLines lines; cat $cat_ms ms (load average now $(cut -d' ' -f1 /proc/loadavg))"
    echo
    start_ms=$(field start 2)
    if [ -z "$vs" ]; then
      echo "| form | ms | x cat | x naive | cpu ms | peak MB | faults/MB read |${start_ms:+ beyond start, x cat |}"
      echo "|---|---|---|---|---|---|---|${start_ms:+---|}"
      for name in naive naive-origin "${forms[@]}" ${start_ms:+start}; do
        ms=$(field "$name" 2)
        case $name in route) anchor=$(div "$ms" "$(field naive 2)") ;; route-origin) anchor=$(div "$ms" "$(field naive-origin 2)") ;; *) anchor=- ;; esac
        beyond=
        if [ -n "$start_ms" ]; then
          case $name in naive* | start) beyond=" - |" ;; *) beyond=" $(div "$(awk -v a="$ms" -v b="$start_ms" 'BEGIN { print a - b }')" "$cat_ms") |" ;; esac
        fi
        echo "| $name | $ms | $(div "$ms" "$cat_ms") | $anchor | $(field "$name" 3) | $(mb "$(field "$name" 4)") | $(perMB "$(field "$name" 5)" "$readMB") |$beyond"
      done
    else
      echo "| form | ms | ms before | ratio | peak MB | MB before | ratio | x cat | x cat before | faults/MB read | before |"
      echo "|---|---|---|---|---|---|---|---|---|---|---|"
      for name in "${forms[@]}" ${start_ms:+start} naive naive-origin; do
        ms=$(field "$name" 2)
        ref=$(field "vs-$name" 2)
        kb=$(field "$name" 4)
        refkb=$(field "vs-$name" 4)
        echo "| $name | $ms | ${ref:--} | $(div "$ms" "$ref") | $(mb "$kb") | $(mb "$refkb") | $(div "$kb" "$refkb") | $(div "$ms" "$cat_ms") | $(div "$ref" "$cat_ms") | $(perMB "$(field "$name" 5)" "$readMB") | $(perMB "$(field "vs-$name" 5)" "$readMB") |"
      done
    fi
    rm -rf "$dir"
  done
done
echo
echo "Load average at the end: $(cut -d' ' -f1-3 /proc/loadavg). ratio: this build over the one before; peak MB: the largest resident set (wait4); faults: minor and major page faults"
exit $status
