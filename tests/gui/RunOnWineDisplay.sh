#!/usr/bin/env bash
# Runs a Windows test program under Wine with real windows: a fresh virtual X server with a
# window manager, and a Wine prefix of its own (the build's other prefix serves programs without
# a display). Exits 77 (skipped) when a tool is missing.
# Usage: RunOnWineDisplay.sh PREFIX QT_PREFIX TEST_PROGRAM [ARG...] (-platform windows among
# the arguments gives Qt its Windows platform plugin)
prefix=$1
qt=$2
shift 2
for tool in wine wineserver Xvfb openbox; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/test --windows installs it)"
    exit 77
  fi
done
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-wine-display.XXXXXX") || exit 1
xvfb=""
cleanup() {
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
[ -s "$work/display" ] || { echo "Xvfb named no display" >&2; exit 1; }
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
openbox >/dev/null 2>&1 &
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEDEBUG=-all LC_ALL=C.UTF-8 LANG=C.UTF-8
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPATH="Z:$qt/bin" QT_PLUGIN_PATH="Z:$qt/plugins"
unset WAYLAND_DISPLAY
[ -f "$prefix/system.reg" ] || wineboot -i </dev/null >/dev/null 2>&1
wine "$@"
