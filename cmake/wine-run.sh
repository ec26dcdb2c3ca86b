#!/bin/sh
# Runs a Windows program under Wine in the build's own prefix: wine-run.sh PREFIX PROGRAM [ARG...].
# The prefix lives in the build folder, never in the user's ~/.wine; a fixed locale and no
# display make every run the same, and Wine's own chatter stays off the program's streams.
prefix=$1
shift
mkdir -p "$prefix"
export WINEPREFIX="$prefix"
export WINEDEBUG=-all
# No Mono or Gecko install prompt on the first start (the programs need neither), and no menu
# entries or file associations written into the user's desktop for the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export LC_ALL=C.UTF-8 LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
exec wine "$@"
