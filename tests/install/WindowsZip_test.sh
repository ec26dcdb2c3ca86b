#!/usr/bin/env bash
# The portable Windows package from the outside: made by its one command, it holds every DLL
# that its programs and plugins import from Qt's folder and no other, with the plugins, the
# translations, the manual pages, the README and the licences; unpacked into a folder whose
# path has a space and a letter outside ASCII, its editor starts under Wine in a fresh prefix on
# a configuration there and keeps its files beside itself.
#
# Usage: WindowsZip_test.sh BUILD_FOLDER QT_PREFIX VERSION
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 BUILD_FOLDER QT_PREFIX VERSION" >&2
  exit 2
fi
build=$1
qt=$2
version=$3
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-zip.XXXXXX") || exit 1
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  WINEPREFIX="$work/prefix" wineserver -k 2>/dev/null
  rm -rf -- "$work"
}
trap cleanup EXIT

fail() {
  echo "WindowsZip FAILED: $*" >&2
  exit 1
}

zip=$("$here/../../packaging/windows/make-zip.sh" "$build" "$qt" "$version" "$work/out") ||
  fail "the package could not be made"
[ "$(basename "$zip")" = "vostrel-$version-windows-x64.zip" ] || fail "named $(basename "$zip")"

# Unpacked as a user does: its one folder lands in a folder of the user's choosing.
desk="$work/Schreibtisch Spiele ä"
mkdir -p "$desk"
(cd "$desk" && cmake -E tar xf "$zip") || fail "the package could not be unpacked"
app="$desk/vostrel-$version-windows-x64"
[ -d "$app" ] || fail "the package has no folder vostrel-$version-windows-x64"

for file in vostrel.exe vostrel-cli.exe platforms/qwindows.dll styles/qwindowsvistastyle.dll \
  imageformats/qjpeg.dll translations/qtbase_de.qm doc/vostrel.txt doc/vostrel-cli.txt \
  README.txt licenses/Qt-LGPL-3.0.txt licenses/qt6-mingw64-build.sh licenses/IJG-JPEG.txt \
  licenses/GCC-runtime-exception.txt licenses/winpthreads.txt licenses/Vostrel.txt; do
  [ -s "$app/$file" ] || fail "the package lacks $file"
done
grep -q "Independent JPEG Group" "$app/licenses/IJG-JPEG.txt" || fail "no IJG notice"
grep -q "GCC RUNTIME LIBRARY EXCEPTION" "$app/licenses/GCC-runtime-exception.txt" ||
  fail "no GCC runtime library exception"
grep -q "Permission is hereby granted" "$app/licenses/winpthreads.txt" ||
  fail "no licence text for winpthreads"
grep -q "qt6-base 6.4.2+dfsg-10" "$app/licenses/Qt-LGPL-3.0.txt" || fail "Qt's source is not named"

# Every DLL that a file of the package imports and that Qt's folder holds must stand beside the
# programs; every DLL there must be imported by something.
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || fail "$objdump is missing"
imported=$(find "$app" -iname '*.exe' -o -iname '*.dll' | while read -r file; do
  "$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name: //p'
done | tr 'A-Z' 'a-z' | sort -u)
for dll in $imported; do
  if [ -n "$(find "$qt/bin" -maxdepth 1 -iname "$dll")" ] &&
    [ -z "$(find "$app" -maxdepth 1 -iname "$dll")" ]; then
    fail "$dll is imported but not in the package"
  fi
done
for file in "$app"/*.dll; do
  dll=$(basename "$file" | tr 'A-Z' 'a-z')
  grep -qx "$dll" <<<"$imported" || fail "$dll is in the package but nothing imports it"
done
echo "the package holds $(ls "$app"/*.dll | wc -l) DLLs, each imported, none missing"

# The editor under Wine, on a real X display.
for tool in wine wineserver Xvfb xdotool; do
  command -v "$tool" >/dev/null || {
    echo "skipped: $tool is missing (scripts/test --windows installs it)"
    exit 77
  }
done
export WINEPREFIX="$work/prefix" WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset QT_QPA_PLATFORM QT_PLUGIN_PATH WINEPATH
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
export DISPLAY=":$(tr -dc '0-9' <"$work/display")"
wineboot -i >/dev/null 2>&1 || fail "the Wine prefix could not be made"

doom="$app/Meine Server"
mkdir -p "$doom"
printf 'hostname "Zip"\r\nexec maps.cfg\r\n' >"$doom/server.cfg"
printf 'map MAP01\r\n' >"$doom/maps.cfg"
cfg="Z:$(tr / '\\' <<<"$doom")\\server.cfg"
(cd "$work" && wine "$app/vostrel.exe" "$cfg" >"$work/editor.log" 2>&1) &
caption=$'server.cfg \u2013 Vostrel'
for ((i = 0; i < 120; i++)); do
  win=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -n 1)
  [ -n "$win" ] && break
  sleep 0.5
done
[ -n "$win" ] || fail "no window \"$caption\" within 60 s: $(cat "$work/editor.log")"
for ((i = 0; i < 100; i++)); do
  [ -f "$app/recent.txt" ] && break
  sleep 0.1
done
[ -f "$app/recent.txt" ] || fail "the editor kept no recent.txt beside vostrel.exe"
grep -qF "server.cfg" "$app/recent.txt" || fail "recent.txt does not name the start file"
echo "vostrel.exe started from \"$desk\" on its configuration"
