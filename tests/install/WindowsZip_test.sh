#!/usr/bin/env bash
# The portable Windows package from the outside: made by its one command, it holds every DLL
# that its programs and plugins import from Qt's folder and no other, with the plugins, the
# translations, the manual pages, the README and the licences; unpacked into a folder whose
# path has a space and a letter outside ASCII, its editor starts under Wine in a fresh prefix on
# a configuration there, keeps vsl.ini beside itself, routes, saves and starts the fake server,
# driven by xdotool. Pictures of its windows land in BUILD_FOLDER/windows-screenshots/.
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
  # The windows then open, each in its own picture, to show what stood in the way.
  if [ -n "${shots:-}" ]; then
    local id n=0
    for id in $(timeout 5 xdotool search --onlyvisible --name . 2>/dev/null); do
      n=$((n + 1))
      echo "  window $n: $(timeout 5 xdotool getwindowname "$id")" >&2
      timeout 5 xwd -id "$id" -silent | xwdtopnm 2>/dev/null |
        pnmtopng >"$shots/failure-$n.png" 2>/dev/null
    done
  fi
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

# The editor under Wine, on a real X display with a window manager.
for tool in wine wineserver Xvfb openbox xdotool xwd xwdtopnm pnmtopng; do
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
openbox >/dev/null 2>&1 &
wineboot -i >/dev/null 2>&1 || fail "the Wine prefix could not be made"

x() { timeout 5 xdotool "$@"; }
settle() { sleep 0.3; }
# The visible window with exactly this caption, waited for up to 60 s (Wine starts slowly).
await_window() {
  local i
  for ((i = 0; i < 120; i++)); do
    win=$(x search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$win" ] && return 0
    sleep 0.5
  done
  fail "no window \"$1\" within 60 s: $(cat "$work/editor.log")"
}
await_gone() {
  local i
  for ((i = 0; i < 50; i++)); do
    [ -z "$(x search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  fail "the window \"$1\" is still open"
}
# Gives a window the keyboard and presses a key on it, again every 2 s while it stays open
# (on a loaded machine a key may come before the window takes it), up to 60 s.
press_on() {
  local id=$1 key=$2 i
  for ((i = 0; i < 30; i++)); do
    x windowactivate --sync "$id" >/dev/null 2>&1
    x key "$key"
    sleep 2
    x getwindowname "$id" >/dev/null 2>&1 &&
      [ -n "$(x search --onlyvisible --name . 2>/dev/null | grep -x "$id")" ] || return 0
  done
  fail "the window $(x getwindowname "$id") took no $key within 60 s"
}
# Waits up to 5 s until the file exists and holds the text.
await_text() {
  local i
  for ((i = 0; i < 50; i++)); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$1 does not hold \"$2\": $(cat -A "$1" 2>&1)"
}
# A window's picture, taken from the window itself: under Wine a capture of the whole screen
# leaves dialogs black.
shot() { x windowactivate --sync "$1" >/dev/null 2>&1; settle
  timeout 5 xwd -id "$1" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$shots/$2.png" 2>/dev/null; }
shots=$build/windows-screenshots
mkdir -p "$shots"
windows_name() { echo "Z:$(tr / '\\' <<<"$1")"; }

# A DOOM directory with a server program, and a configuration beside the programs, given on
# the command line with the folder's space and its letter outside ASCII.
doom="$work/DOOM Server"
mkdir -p "$doom"
# The fake server records its arguments, NUL-terminated, in the folder it runs in.
[ -f "$build/tests/vostrel_fake_server.exe" ] || fail "the fake server program is not built"
cp "$build/tests/vostrel_fake_server.exe" "$doom/zserv.exe"
conf="$app/Meine Konfigurationen"
mkdir -p "$conf"
printf 'hostname "Zip"\r\nexec maps.cfg\r\n' >"$conf/server.cfg"
printf 'map MAP01\r\n' >"$doom/maps.cfg"  # an exec is read in the DOOM directory
start_editor() {
  (cd "$work" && wine "$app/vostrel.exe" "$(windows_name "$conf")\\server.cfg" \
    >"$work/editor.log" 2>&1; echo $? >"$work/editor.status") &
}
caption=$'server.cfg \u2013 Vostrel'

# The first start finds no settings: the message, the preferences left as they are, the
# message again, and Cancel gives up; the settings are saved where the copy keeps them.
start_editor
await_window "$caption"
await_window Fehler
press_on "$win" Return
await_window Preferences
shot "$win" preferences
press_on "$win" Return
await_window Fehler
press_on "$win" Escape
for ((i = 0; i < 100; i++)); do
  [ -f "$work/editor.status" ] && break
  sleep 0.1
done
[ -f "$work/editor.status" ] || fail "the editor did not end after giving up"
[ -f "$app/vsl.ini" ] || fail "the editor kept no vsl.ini beside vostrel.exe"
echo "vsl.ini landed beside vostrel.exe"

# Usable settings (letters typed under Wine here do not arrive: only keys that are no text
# are sent), then the second start: Route, the first byte deleted, Save.
printf 'doomdir "%s\\"\r\nservexe "zserv.exe"\r\n' "$(windows_name "$doom")" >"$app/vsl.ini"
rm -f "$work/editor.status"
start_editor
await_window "$caption"
main=$win
x windowactivate --sync "$main"; settle
x key ctrl+r && sleep 1
shot "$main" main-window
x key ctrl+Home Delete && settle
x key ctrl+s
for ((i = 0; i < 50; i++)); do
  printf 'ostname "Zip"\r\nexec maps.cfg\r\n' | cmp -s - "$conf/server.cfg" && break
  sleep 0.1
done
printf 'ostname "Zip"\r\nexec maps.cfg\r\n' | cmp -s - "$conf/server.cfg" ||
  fail "the saved file differs: $(cat -A "$conf/server.cfg")"
grep -qF "server.cfg" "$app/recent.txt" 2>/dev/null ||
  fail "no recent.txt beside vostrel.exe names the configuration"

# The flags dialog and the run dialog, for their look; both closed with Escape.
x key ctrl+f
await_window DmFlags
shot "$win" dmflags
x mousemove --sync --window "$win" 163 289 click 1  # Cancel
await_gone DmFlags
x windowactivate --sync "$main"; x key F12
await_window "Run DOOM Server"
shot "$win" run-dialog
x mousemove --sync --window "$win" 60 342 click 1  # Run Server!
# The check finds that this launch would not start (no IWAD): the start waits for "Run anyway",
# which stands over the command once the check is done.
for ((i = 0; i < 30; i++)); do
  sleep 0.3
  [ -f "$doom/args" ] && break
  x mousemove --sync --window "$win" 477 301 click 1
done
printf '%s\0' -cfg "$(windows_name "$conf")\server.cfg" | cmp -s - "$doom/args" ||
  fail "the server got other arguments: $(tr '\0' ' ' <"$doom/args" 2>&1)"
press_on "$win" Escape
await_gone "Run DOOM Server"
echo "vostrel.exe started from \"$desk\", routed, saved and ran the server; screenshots in $shots"
