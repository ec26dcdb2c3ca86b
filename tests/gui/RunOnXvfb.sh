#!/usr/bin/env bash
# Runs a test program on a fresh virtual X server; with --openbox, under that window manager, as
# a desktop puts a frame round each window. Exits 77 (skipped) when xvfb-run, xprop (which the
# test reads the window manager's view with) or openbox is missing.
# Usage: RunOnXvfb.sh [--openbox] TEST_PROGRAM [ARG...]
tools=(xvfb-run xprop)
wm=
if [ "${1:-}" = --openbox ]; then
  wm=1
  tools+=(openbox)
  shift
fi
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/test installs it)"
    exit 77
  fi
done
[ -n "$wm" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
# The window manager's own files go to a folder of the run's, removed at its end.
work=$(mktemp -d "$PWD/openbox.XXXXXX") || exit 1
trap 'rm -rf -- "$work"' EXIT
XDG_CONFIG_HOME=$work XDG_CACHE_HOME=$work XDG_DATA_HOME=$work \
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  for ((i = 0; i < 200; i++)); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.05
  done
  "$@"
  status=$?
  kill "$wm" 2>/dev/null
  exit "$status"' bash "$@"
