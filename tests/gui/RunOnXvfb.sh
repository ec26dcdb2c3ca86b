#!/usr/bin/env bash
# Runs a test program on a fresh virtual X server. Exits 77 (skipped) when xvfb-run or xprop,
# which the test reads the window manager's view with, is missing.
# Usage: RunOnXvfb.sh TEST_PROGRAM [ARG...]
for tool in xvfb-run xprop; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/test installs it)"
    exit 77
  fi
done
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
