#!/usr/bin/env bash
# The whole editor from the outside: the built executable in a real X server, driven only by
# keyboard and mouse events, on a temporary DOOM directory with a fake server.
#
# Usage: EndToEnd_test.sh VOSTREL_EXECUTABLE OUTPUT_FOLDER
# The screenshot vostrel-routing.png goes into OUTPUT_FOLDER; so do vostrel-e2e-failure.png
# and vostrel-e2e.log when a step fails.
set -uo pipefail

Bound=60  # seconds for the whole test

if [ $# -ne 2 ] || [ ! -x "$1" ] || [ ! -d "$2" ]; then
  echo "usage: $0 VOSTREL_EXECUTABLE OUTPUT_FOLDER" >&2
  exit 2
fi
Exe=$1

# Without the X tools there is no real window to drive: reported to ctest as skipped.
for tool in Xvfb xauth mcookie xdotool xclip xwd xwdtopnm pnmtopng; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/test installs it)"
    exit 77
  fi
done
Out=$(cd "$2" && pwd -P)
Shot="$Out/vostrel-routing.png"
FailShot="$Out/vostrel-e2e-failure.png"
FailLog="$Out/vostrel-e2e.log"
rm -f "$Shot" "$FailShot" "$FailLog"

Tmp=$(mktemp -d "${TMPDIR:-/tmp}/vostrel-e2e.XXXXXX") || exit 1
Tmp=$(cd "$Tmp" && pwd -P)  # the fake server records its folder with symbolic links resolved
App="$Tmp/app"     # the editor's copy and its vsl.ini
Doom="$Tmp/doom"   # the DOOM directory: server and configurations
Rec="$Tmp/record"  # what the fake server records
mkdir -p "$App" "$Doom" "$Rec" "$Tmp/home" "$Tmp/runtime" && chmod 700 "$Tmp/runtime"

WatchdogPid=""
XvfbPid=""
EditorPid=""
Started=$SECONDS
Step="setting up"

# ---- Processes, time bound and cleanup ----

# True while the process runs (a zombie has ended).
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat%% *}" != Z ]
}

# Asks a process of ours to end, then forces it after a bounded wait.
stop() {
  local pid=$1 i
  [ -n "$pid" ] && running "$pid" || return 0
  kill -TERM "$pid" 2>/dev/null
  for ((i = 0; i < 40; i++)); do
    running "$pid" || return 0
    sleep 0.05
  done
  kill -KILL "$pid" 2>/dev/null
}

cleanup() {
  stop "$WatchdogPid"
  stop "$EditorPid"
  # The server is detached from the editor, so it is no child of ours; its recorded id counts
  # only while that process still runs the fake server of this folder.
  local server
  server=$(cat "$Rec/pid" 2>/dev/null)
  if [ -n "$server" ] && tr '\0' ' ' <"/proc/$server/cmdline" 2>/dev/null | grep -qF "$Doom/"; then
    stop "$server"
  fi
  stop "$XvfbPid"
  rm -rf -- "$Tmp"
}
trap cleanup EXIT
trap 'fail "the whole test took longer than $Bound s"' TERM
trap 'fail "interrupted"' INT HUP

# The time bound: a bash builtin waits on a FIFO that never delivers, so the watchdog is one
# process that cleanup can end; on expiry it asks this script to fail and clean up.
mkfifo "$Tmp/never"
(
  exec 0<>"$Tmp/never"
  read -r -t "$Bound"
  kill -TERM $$
) &
WatchdogPid=$!

# ---- Reporting ----

step() {
  Step=$1
  printf '[%2d s] %s\n' $((SECONDS - Started)) "$Step"
}

x() { timeout 5 xdotool "$@"; }

# Names of the visible top-level windows, to show which dialog or message box stands in the way.
visible_windows() {
  local id name names=()
  for id in $(x search --onlyvisible --name '' 2>/dev/null); do
    name=$(x getwindowname "$id" 2>/dev/null)
    [ -n "$name" ] && names+=("'$name'")
  done
  echo "${names[*]:-none}"
}

# Reports the failed step with what was expected and found, keeps the screen and the editor's
# output in the output folder, and ends the test.
fail() {
  trap - TERM INT HUP
  echo "EndToEnd FAILED at step \"$Step\" after $((SECONDS - Started)) s: $*" >&2
  if [ -n "${DISPLAY:-}" ] && running "$XvfbPid"; then
    echo "visible windows: $(visible_windows)" >&2
    timeout 5 xwd -root -silent 2>/dev/null | xwdtopnm 2>/dev/null |
      pnmtopng >"$FailShot" 2>/dev/null && echo "screen saved in $FailShot" >&2
  fi
  if [ -s "$Tmp/editor.log" ]; then
    cp "$Tmp/editor.log" "$FailLog"
    echo "editor output (also in $FailLog):" >&2
    sed 's/^/  /' "$Tmp/editor.log" >&2
  fi
  exit 1
}

# A file shown byte for byte (cat -A), indented, for a failure message.
bytes_of() { cat -A "$1" | sed "s/^/    /"; }

# Waits (up to 5 s) until the file holds exactly the expected bytes; else fails, showing both.
await_bytes() {
  local file=$1 expected=$2 what=$3 i
  for ((i = 0; i < 100; i++)); do
    cmp -s "$file" "$expected" && return 0
    sleep 0.05
  done
  fail "$what;" $'expected:\n'"$(bytes_of "$expected")"$'\nfound:\n'"$(bytes_of "$file" 2>&1)"
}

# ---- The fixture: settings beside the editor, a DOOM directory, a fake server ----

cp "$Exe" "$App/vostrel" || fail "could not copy $Exe"

# The server records its id, its arguments (NUL-terminated) and its working folder, each file
# written aside and then renamed, so a file that exists is complete. Started detached it exits
# at once; in a console window it echoes each command until quit.
cat >"$Doom/zserv" <<EOF
#!/bin/sh
echo \$\$ > "$Rec/pid"
for a in "\$@"; do printf '%s\\0' "\$a"; done > "$Rec/args.tmp" && mv "$Rec/args.tmp" "$Rec/args"
pwd -P > "$Rec/cwd.tmp" && mv "$Rec/cwd.tmp" "$Rec/cwd"
# On a console (a terminal) it reads commands as the real one does; detached it ends here.
[ -t 0 ] || exit 0
echo "zserv is ready"
while read -r line; do
  echo "echo: \$line"
  [ "\$line" = quit ] && exit 0
done
EOF
chmod 755 "$Doom/zserv"

# Settings as the editor writes them, usable, so no dialog comes up at start.
printf '%s\r\n' "doomdir \"$Doom/\"" 'servexe "zserv"' 'addarg "-port 10666"' \
  'addarg "+sv_maxclients 8"' 'addpwad "extra.wad"' 'addpwad "more.wad"' >"$App/vsl.ini"
cp "$App/vsl.ini" "$Tmp/vsl.ini.before"

# The configuration has LF line ends and a Latin-1 byte; the saved file shows both handled.
printf '%s\n' $'// Caf\351 server' 'sv_hostname "E2E"' 'exec maps.cfg' 'exec missing.cfg' \
  'maxplayers 8' >"$Doom/server.cfg"
printf '%s\r\n' 'map MAP01' 'sv_motd "hi"' >"$Doom/maps.cfg"

# ---- The X server ----

step "starting the X server"
Cookie=$(mcookie)
export XAUTHORITY="$Tmp/Xauthority"
: >"$XAUTHORITY"
xauth -q -f "$XAUTHORITY" add :0 . "$Cookie" || fail "xauth could not write a cookie"
# -displayfd: the server picks a free display and names it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset -auth "$XAUTHORITY" \
  3>"$Tmp/display" >"$Tmp/xvfb.log" 2>&1 &
XvfbPid=$!
for ((i = 0; i < 200; i++)); do
  [ -s "$Tmp/display" ] && break
  running "$XvfbPid" || fail "Xvfb ended: $(cat "$Tmp/xvfb.log")"
  sleep 0.05
done
Display=$(tr -dc '0-9' <"$Tmp/display")
[ -n "$Display" ] || fail "Xvfb named no display within 10 s"
xauth -q -f "$XAUTHORITY" add ":$Display" . "$Cookie" || fail "xauth could not add :$Display"
export DISPLAY=":$Display"

# ---- Driving the editor ----

# A moment for the X server and the editor to handle an input event.
settle() { sleep 0.15; }

editor_running() { [ ! -e "$Tmp/editor.status" ]; }

# xdotool finds windows by a regular expression: one that matches exactly this caption.
caption_pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|]/\\&/g')"; }

# Waits (up to 5 s) for the visible top-level window with exactly this caption; sets Win.
await_window() {
  local caption=$1 i
  for ((i = 0; i < 100; i++)); do
    Win=$(x search --onlyvisible --name "$(caption_pattern "$caption")" 2>/dev/null | head -n 1)
    [ -n "$Win" ] && return 0
    editor_running ||
      fail "the editor ended with status $(cat "$Tmp/editor.status") before \"$caption\" showed"
    sleep 0.05
  done
  fail "no window \"$caption\" within 5 s; visible windows: $(visible_windows)"
}

# Waits (up to 5 s) until no visible window has this caption.
await_gone() {
  local caption=$1 i
  for ((i = 0; i < 100; i++)); do
    [ -z "$(x search --onlyvisible --name "$(caption_pattern "$caption")" 2>/dev/null)" ] && return 0
    sleep 0.05
  done
  fail "the window \"$caption\" is still open after 5 s; visible windows: $(visible_windows)"
}

# Its widgets are clicked by position, so the window must have the size they are placed in.
expect_size() {
  local found
  found=$(x getwindowgeometry "$1" | sed -n 's/^ *Geometry: //p')
  [ "$found" = "$2" ] || fail "window \"$3\": expected the size $2, found $found"
}

# Gives the keyboard to a window: without a window manager nothing else does.
focus() {
  x windowfocus --sync "$1" || fail "could not focus window $1"
  settle
}

key() {
  x key "$@" || fail "xdotool could not press $*"
  settle
}

# A left double-click at a point in the window's own coordinates.
double_click() {
  x mousemove --sync --window "$1" "$2" "$3" click --repeat 2 --delay 60 1 ||
    fail "could not double-click at $2,$3"
  settle
}

# A left click at a point in the window's own coordinates.
click() {
  x mousemove --sync --window "$1" "$2" "$3" click 1 || fail "could not click at $2,$3"
  settle
}

step "starting the editor on $Doom/server.cfg"
# Only this run's settings: the copy's own folder, a private home, a plain Qt on X.
unset QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI \
  QT_STYLE_OVERRIDE QT_QPA_PLATFORMTHEME
export QT_QPA_PLATFORM=xcb HOME="$Tmp/home" XDG_CONFIG_HOME="$Tmp/home/.config" \
  XDG_RUNTIME_DIR="$Tmp/runtime"
# A sanitizer build must not fail on what the libraries below Qt (D-Bus, fontconfig) keep.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# Started from a folder other than the DOOM directory, so the server's folder tells something.
(
  cd "$Tmp" || exit 1
  "$App/vostrel" "$Doom/server.cfg" >"$Tmp/editor.log" 2>&1 &
  echo $! >"$Tmp/editor.pid"
  wait $!
  echo $? >"$Tmp/editor.status"
) &
for ((i = 0; i < 100; i++)); do
  EditorPid=$(cat "$Tmp/editor.pid" 2>/dev/null) && [ -n "$EditorPid" ] && break
  sleep 0.02
done

# The caption names the file, with "*" while it has unsaved changes, and an en dash.
Caption=$'server.cfg \u2013 Vostrel'
Unsaved=$'server.cfg* \u2013 Vostrel'
await_window "$Caption"
Main=$Win
expect_size "$Main" 700x500 "$Caption"
focus "$Main"

step "Route (Ctrl+R) and the screenshot"
key ctrl+r
sleep 0.3  # the routing pane is painted
timeout 5 xwd -id "$Main" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$Shot" 2>/dev/null
[ -s "$Shot" ] || fail "no screenshot written to $Shot"

step "Ctrl+F on the first line; the flags 4 and 1024 by keyboard; OK"
key ctrl+f
await_window DmFlags
Flags=$Win
expect_size "$Flags" 412x289 DmFlags
focus "$Flags"
# The rows are as high as the font needs, so the keys pick the items: the list has the focus
# with its first item, [1], current; Down moves, the space bar flips.
key Down
key Down
key space  # [4]
for ((i = 0; i < 8; i++)); do key Down; done
key space  # [1024]
click "$Flags" 56 269  # OK, at 8,8 in the panel below the list
await_gone DmFlags

step "Save (Ctrl+S, beside F6)"
await_window "$Unsaved"
focus "$Main"
key ctrl+s
await_window "$Caption"
# The flags line stands above the caret's line (the first, where loading leaves the caret);
# every line ends with the LF the file was written with, and the Latin-1 byte is kept.
printf '%s\n' 'dmflags 1028' $'// Caf\351 server' 'sv_hostname "E2E"' 'exec maps.cfg' \
  'exec missing.cfg' 'maxplayers 8' >"$Tmp/expected.cfg"
await_bytes "$Doom/server.cfg" "$Tmp/expected.cfg" \
  "the saved file differs (\$ ends a line, M-i is the byte 351 octal)"

step "Export routing (Shift+F2): the routing made before the flags, under the proposed name"
key shift+F2
await_window "Export Routing as..."
focus "$Win"
key Return
await_gone "Export Routing as..."
printf '%s\r\n' "[$Doom/server.cfg]" $'// Caf\351 server' 'sv_hostname "E2E"' "  [$Doom/maps.cfg]" \
  '  map MAP01' '  sv_motd "hi"' "  [$Doom/missing.cfg]" \
  "  [ERROR: File not found! - $Doom/missing.cfg]" >"$Tmp/expected.routing"
printf 'maxplayers 8' >>"$Tmp/expected.routing"
cmp -s "$Doom/server-routing.txt" "$Tmp/expected.routing" ||
  fail "the exported routing differs;" \
    $'expected:\n'"$(bytes_of "$Tmp/expected.routing")"$'\nfound:\n'"$(bytes_of "$Doom/server-routing.txt" 2>&1)"
focus "$Main"

step "Save & Run (F12); PWAD extra.wad, argument -port 10666, line -skill 3; Run Server!"
key F12
await_window "Run DOOM Server"
Run=$Win
expect_size "$Run" 600x400 "Run DOOM Server"
focus "$Run"
# The first item of each list, under its caption: a click selects it, the space bar ticks it.
click "$Run" 150 22
key space
click "$Run" 450 22
key space
click "$Run" 400 372  # Additional Arguments
x type --delay 5 -- '-skill 3' || fail "could not type the additional argument"
settle
key alt+t  # Start detached: the dialog stays open
click "$Run" 57 341  # Run Server!
# The check finds that this launch would not start (no gametype, no IWAD): the start waits for
# "Run anyway" (Alt+N).
for ((i = 0; i < 20; i++)); do
  settle
  key alt+n
  [ -e "$Rec/cwd" ] && break
done
for ((i = 0; i < 100; i++)); do
  [ -e "$Rec/cwd" ] && break
  sleep 0.05
done
[ -e "$Rec/cwd" ] ||
  fail "the fake server recorded nothing within 5 s; visible windows: $(visible_windows)"
# The configuration first, each line and argument once, the PWAD last.
printf '%s\0' -cfg "$Doom/server.cfg" -skill 3 -port 10666 -file extra.wad >"$Tmp/expected.args"
cmp -s "$Rec/args" "$Tmp/expected.args" ||
  fail "server arguments: expected [$(tr '\0' ' ' <"$Tmp/expected.args")]," \
    "found [$(tr '\0' ' ' <"$Rec/args")]"
[ "$(cat "$Rec/cwd")" = "$Doom" ] ||
  fail "server's working folder: expected $Doom, found $(cat "$Rec/cwd")"

step "Copy (Alt+P): the command shown is the one the server got"
key alt+p
Shown=""
for ((i = 0; i < 50; i++)); do
  Shown=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [ -n "$Shown" ] && break
  sleep 0.1
done
[ -n "$Shown" ] || fail "the clipboard holds no command after Copy"
# A shell reads the shown line back into the executable and the arguments it was started with.
printf '%s\0' "$Doom/zserv" >"$Tmp/expected.words"
cat "$Rec/args" >>"$Tmp/expected.words"
(cd "$Doom" && eval "printf '%s\0' $Shown") >"$Tmp/shown.words" ||
  fail "a shell could not read the shown command: $Shown"
cmp -s "$Tmp/shown.words" "$Tmp/expected.words" ||
  fail "command shown [$Shown] reads as [$(tr '\0' ' ' <"$Tmp/shown.words")]," \
    "the server got [$(tr '\0' ' ' <"$Tmp/expected.words")]"

step "Run Server! in a console window: its first line, a command echoed, Stop, Ctrl+W"
key alt+t  # not detached
rm -f "$Rec/cwd"
# The pointer still stands on Run Server! from the first start, so it cannot wait for a move.
x mousemove --window "$Run" 57 341 click 1 || fail "could not click Run Server!"
for ((i = 0; i < 20; i++)); do  # Run anyway, as above
  settle
  [ -e "$Rec/cwd" ] && break
  key alt+n
done
for ((i = 0; i < 100; i++)); do
  [ -e "$Rec/cwd" ] && break
  sleep 0.05
done
await_gone "Run DOOM Server"
Console=$(x search --onlyvisible --name '^server\.cfg - process [0-9]+ - Server console$' | head -n 1)
[ -n "$Console" ] || fail "no console window; visible windows: $(visible_windows)"
focus "$Console"
Log="$Doom/server.console.log"
for ((i = 0; i < 100; i++)); do
  grep -q "zserv is ready" "$Log" 2>/dev/null && break
  sleep 0.05
done
grep -q "zserv is ready" "$Log" 2>/dev/null || fail "the console log has no first line: $(cat "$Log" 2>&1)"
x type --delay 5 -- 'maplist' || fail "could not type the console command"
key Return
for ((i = 0; i < 100; i++)); do
  grep -q "^echo: maplist" "$Log" && break
  sleep 0.05
done
grep -q "^> maplist" "$Log" && grep -q "^echo: maplist" "$Log" ||
  fail "the command typed was not echoed: $(cat "$Log")"
ConsoleShot="$Out/vostrel-console.png"
timeout 5 xwd -id "$Console" -silent | xwdtopnm 2>/dev/null | pnmtopng >"$ConsoleShot" 2>/dev/null
key alt+s  # Stop: the server's quit
for ((i = 0; i < 100; i++)); do
  grep -q "Server ended: exit code 0" "$Log" && break
  sleep 0.05
done
grep -q "Server ended: exit code 0" "$Log" || fail "Stop did not end the server: $(cat "$Log")"
key ctrl+w
for ((i = 0; i < 100; i++)); do
  [ -z "$(x search --onlyvisible --name 'Server console$' 2>/dev/null)" ] && break
  sleep 0.05
done
[ -z "$(x search --onlyvisible --name 'Server console$' 2>/dev/null)" ] ||
  fail "the console window is still open after Ctrl+W"
focus "$Main"
key F12
await_window "Run DOOM Server"
Run=$Win
focus "$Run"

step "Close the run dialog; double-click on an included line of the routing: its file, there"
click "$Run" 57 373  # Close
await_gone "Run DOOM Server"
focus "$Main"
# The routing made at the start, out of date since the flags: its fifth line, "  map MAP01",
# is the first line of maps.cfg. A character typed at the caret and saved shows the line.
double_click "$Main" 60 80
MapsCaption=$'maps.cfg \u2013 Vostrel'
await_window "$MapsCaption"
focus "$Main"
x type --delay 5 -- 'X' || fail "could not type into the editor"
settle
key ctrl+s
printf '%s\r\n' 'Xmap MAP01' 'sv_motd "hi"' >"$Tmp/expected.maps"
await_bytes "$Doom/maps.cfg" "$Tmp/expected.maps" "maps.cfg after typing at the line opened"

step "Check Syntax (Ctrl+Y) on a file with an unknown command, then Export routing"
key ctrl+y
key shift+F2
await_window "Export Routing as..."
focus "$Win"
key Return
await_gone "Export Routing as..."
# The check of the launch of the last start (extra.wad ticked) on this file: the folder has no
# IWAD, the server knows no "sv_motd" either, and the file sets no gametype.
printf '%s\r\n' "command line: error: Cannot find a game IWAD (doom.wad, doom2.wad, heretic.wad, etc.) (without -iwad the server looks in $Doom/, and stops)" \
  "command line:6: warning: Can't find 'extra.wad' (the server starts without it)" \
  "$Doom/maps.cfg:1: warning: Unknown command \"Xmap\"" \
  "$Doom/maps.cfg:2: warning: Unknown command \"sv_motd\"" \
  "$Doom/maps.cfg: error: You need to specify at least the gametype before zserv will run. (gametype is set nowhere)" \
  >"$Tmp/expected.syntax"
printf '%s' "$Doom/maps.cfg: note: rcon_password is empty: nobody can administer the server remotely" \
  >>"$Tmp/expected.syntax"
await_bytes "$Doom/maps-routing.txt" "$Tmp/expected.syntax" "what Check Syntax shows"

step "New (Ctrl+N) without a prompt; type a line"
focus "$Main"
key ctrl+n
x type --delay 5 -- 'kept 1' || fail "could not type into the editor"
settle

step "Quit (F10), Ja, cancel the save dialog: nothing saved, so the window stays"
key F10
await_window Warnung
focus "$Win"
key Return  # "&Ja", the default button
await_window "Save Server Configuration as..."
focus "$Win"
key Escape
await_gone "Save Server Configuration as..."
sleep 0.3
editor_running || fail "the editor ended although the text was not saved"
await_window $'Untitled* \u2013 Vostrel'  # a text of no file, with changes
[ "$Win" = "$Main" ] || fail "the main window was replaced"

step "Quit (F10), Ja, save as kept.cfg: the text was kept, and now the editor ends"
focus "$Main"
key F10
await_window Warnung
focus "$Win"
key Return
await_window "Save Server Configuration as..."
focus "$Win"
key ctrl+a
x type --delay 5 -- "$Doom/kept.cfg" || fail "could not type the file name"
settle
key Return
for ((i = 0; i < 100; i++)); do
  editor_running || break
  sleep 0.05
done
editor_running && fail "the editor still runs 5 s after the save; visible windows: $(visible_windows)"
Status=$(cat "$Tmp/editor.status")
[ "$Status" = 0 ] || fail "the editor ended with status $Status, expected 0"
[ "$(cat -A "$Doom/kept.cfg" 2>/dev/null)" = "kept 1" ] ||
  fail "kept.cfg: expected the typed line, found [$(cat -A "$Doom/kept.cfg" 2>&1)]"
# Save as remembers the folder at once; closing writes nothing more.
{
  sed -n 1,2p "$Tmp/vsl.ini.before"
  printf '%s\r\n' "cfgpath \"$Doom/\""
  sed -n '3,$p' "$Tmp/vsl.ini.before"
} >"$Tmp/vsl.ini.expected"
cmp -s "$App/vsl.ini" "$Tmp/vsl.ini.expected" ||
  fail "vsl.ini (^M is CR, \$ ends a line);" \
    $'expected:\n'"$(bytes_of "$Tmp/vsl.ini.expected")"$'\nfound:\n'"$(bytes_of "$App/vsl.ini")"

step "passed; screenshot in $Shot"
