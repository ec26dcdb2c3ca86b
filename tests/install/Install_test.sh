#!/bin/bash
# Installs the built programs into a temporary prefix and builds the Debian package, then checks
# what an operator gets: every file in its place, a valid menu entry, the package's dependencies,
# and an installed program that keeps its settings in the user's configuration folder.
# Usage: Install_test.sh BUILD_DIR
set -euo pipefail

# Without the packaging tools nothing can be checked: reported to ctest as skipped.
for tool in desktop-file-validate dpkg-deb dpkg-shlibdeps cpack; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing (scripts/test installs it)"
    exit 77
  fi
done

build=$(cd "$1" && pwd)
work=$(mktemp -d)
# Installing writes install_manifest.txt into the build folder. A real install's manifest (the
# record of what `sudo cmake --install` put where) is set aside and comes back afterwards.
manifest=$build/install_manifest.txt
[ -e "$manifest" ] && mv "$manifest" "$work/install_manifest.txt.kept"
finish() {
  if [ -e "$work/install_manifest.txt.kept" ]; then
    mv -f "$work/install_manifest.txt.kept" "$manifest"
  else
    rm -f "$manifest"
  fi
  chmod -R u+w "$work" 2>/dev/null
  rm -rf "$work"
}
trap finish EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The install rules.
prefix=$work/usr
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  fail "cmake --install failed: $(cat "$work/install.log")"
for program in vostrel vostrel-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not installed as a program"
done
desktop=$prefix/share/applications/vostrel.desktop
for file in "$desktop" "$prefix/share/icons/hicolor/32x32/apps/vostrel.png" \
  "$prefix/share/icons/hicolor/scalable/apps/vostrel.svg" "$prefix/share/man/man1/vostrel.1.gz" \
  "$prefix/share/man/man1/vostrel-cli.1.gz"; do
  [ -s "$file" ] || fail "${file#"$prefix/"} is not installed"
done
# Errors fail the check; hints (such as the two main categories asked for) do not.
desktop-file-validate "$desktop" | grep -v ': hint: ' && fail "the menu entry is not valid"
grep -qx 'Exec=vostrel %f' "$desktop" || fail "the menu entry does not start vostrel on a file"
grep -qx 'Categories=Game;Utility;' "$desktop" || fail "the menu entry is not under Game and Utility"

# An installed program keeps its settings in the user's configuration folder: vostrel-cli takes
# the DOOM directory from there. Checked for a user who may not write the program's folder
# (nobody, when root runs the tests) and for one who may (the one running the tests, with bin/
# made writable), since root may write an installed program's folder too.
chmod 755 "$work"
mkdir -p "$work/home/.config/vostrel" "$work/doom" "$work/cfgs"
printf 'doomdir "%s/doom/"\r\nservexe "zserv"\r\n' "$work" >"$work/home/.config/vostrel/vsl.ini"
printf 'sv_hostname "from the DOOM folder"\r\n' >"$work/doom/inc.cfg"
printf 'exec "inc.cfg"\r\n' >"$work/cfgs/server.cfg"
chmod -R a+rwX "$work/home" "$work/doom" "$work/cfgs"
expected=$(printf '[%s]\n  [%s]\n  sv_hostname "from the DOOM folder"' \
  "$work/cfgs/server.cfg" "$work/doom/inc.cfg")
as_self=(env -i "HOME=$work/home" "PATH=/usr/bin:/bin")
as_other=("${as_self[@]}")
[ "$(id -u)" -eq 0 ] && as_other=(setpriv --reuid=65534 --regid=65534 --clear-groups "${as_self[@]}")
for who in other self; do
  if [ $who = other ]; then
    chmod a-w "$prefix/bin"
    run=("${as_other[@]}")
  else
    chmod u+w "$prefix/bin"
    run=("${as_self[@]}")
  fi
  routing=$("${run[@]}" "$prefix/bin/vostrel-cli" route "$work/cfgs/server.cfg") ||
    fail "vostrel-cli route failed ($who): $routing"
  [ "$routing" = "$expected" ] ||
    fail "the installed vostrel-cli did not read ~/.config/vostrel/vsl.ini ($who):"$'\n'"$routing"
done
[ ! -e "$prefix/bin/vsl.ini" ] || fail "a vsl.ini appeared beside the installed programs"

# The Debian package: its contents, and dependencies read off the programs.
cpack -G DEB -B "$work/deb" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$work/cpack.log")"
deb=$(echo "$work"/deb/vostrel_*.deb)
[ -f "$deb" ] || fail "cpack made no package"
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for file in ./usr/bin/vostrel ./usr/bin/vostrel-cli ./usr/share/applications/vostrel.desktop \
  ./usr/share/icons/hicolor/32x32/apps/vostrel.png ./usr/share/icons/hicolor/scalable/apps/vostrel.svg \
  ./usr/share/man/man1/vostrel.1.gz ./usr/share/man/man1/vostrel-cli.1.gz; do
  grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
# libqt6gui6 also holds Qt's image plugins, whose JPEG one decodes the About picture.
for library in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6; do
  grep -q "\b$library\b" <<<"$depends" || fail "the package does not depend on $library: $depends"
done
echo "installed and packaged: $(basename "$deb")"
