#!/usr/bin/env bash
# Makes the portable Windows package, vostrel-VERSION-windows-x64.zip: the two programs, the Qt
# and MinGW DLLs they need (read off the import tables of the programs and plugins), Qt's
# Windows platform, style and JPEG plugins, its German texts, the manual pages as text, a
# README.txt and the licences.
#
# Usage: make-zip.sh BUILD_FOLDER QT_PREFIX VERSION OUTPUT_FOLDER
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 BUILD_FOLDER QT_PREFIX VERSION OUTPUT_FOLDER" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
qt=$(cd "$2" && pwd)
version=$3
out=$(mkdir -p "$4" && cd "$4" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source=$(cd "$here/../.." && pwd)
objdump=${VOSTREL_OBJDUMP:-x86_64-w64-mingw32-objdump}

name=vostrel-$version-windows-x64
stage=$out/$name
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage"/{platforms,styles,imageformats,translations,doc,licenses}

fail() {
  echo "make-zip: $*" >&2
  exit 1
}

for program in vostrel.exe vostrel-cli.exe; do
  [ -f "$build/$program" ] || fail "$build/$program is missing: build the Windows programs first"
  cp "$build/$program" "$stage/"
done
cp "$qt/plugins/platforms/qwindows.dll" "$stage/platforms/"
cp "$qt/plugins/styles/qwindowsvistastyle.dll" "$stage/styles/"
cp "$qt/plugins/imageformats/qjpeg.dll" "$stage/imageformats/"

# The DLLs a program or a plugin imports, lower case, one a line.
imports() { "$objdump" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z'; }

# Every DLL of Qt's bin/ (Qt's own and the MinGW runtime) that something in the package
# imports, followed through the DLLs it brings in; the system's DLLs are not Qt's to ship.
declare -A shipped=()
pending=("$stage"/*.exe "$stage"/*/*.dll)
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  for dll in $(imports "$file"); do
    [ -n "${shipped[$dll]:-}" ] && continue
    found=$(find "$qt/bin" -maxdepth 1 -iname "$dll" | head -n 1)
    [ -n "$found" ] || continue
    shipped[$dll]=1
    cp "$found" "$stage/"
    pending+=("$stage/$(basename "$found")")
  done
done

# Without their debugging sections: a tenth of the size.
strip=${objdump%objdump}strip
find "$stage" -name '*.exe' -o -name '*.dll' | while read -r file; do "$strip" --strip-debug "$file"; done

# Qt's German texts, read by the editor from translations/ beside it.
qm=${VOSTREL_QTBASE_DE:-/usr/share/qt6/translations/qtbase_de.qm}
[ -f "$qm" ] || fail "$qm is missing (Debian's qt6-translations-l10n)"
cp "$qm" "$stage/translations/"

# Text files with the line ends Windows editors expect.
crlf() { sed 's/\r$//; s/$/\r/'; }

# The manual pages as plain text.
for page in vostrel vostrel-cli; do
  sed "s/@PROJECT_VERSION@/$version/g" "$source/packaging/$page.1.in" |
    groff -k -man -Tutf8 -P-cbou 2>/dev/null | crlf >"$stage/doc/$page.txt"
  [ -s "$stage/doc/$page.txt" ] || fail "the manual page $page could not be made"
done
crlf <"$here/README.txt" | sed "s/@VERSION@/$version/g" >"$stage/README.txt"

# The licences: Qt's LGPL-3.0 (with the GPL-3.0 it builds on) and where its source is; the
# notices of what Qt bundles (the JPEG decoder among them); the GCC runtime library exception
# for libgcc and libstdc++; winpthreads' licence; Vostrel's own.
licenses=$stage/licenses
{
  cat <<EOF
The Qt libraries and plugins in this folder (Qt6*.dll, platforms/, styles/, imageformats/)
are Qt $(sed -n 's/^Qt \([0-9.]*\) .*/\1/p' "$qt/BUILT-FROM.txt" 2>/dev/null || echo 6),
licensed under the GNU Lesser General Public License version 3, below.

They were built, unchanged, from Debian's source package qt6-base 6.4.2+dfsg-10
(https://sources.debian.org/src/qt6-base/6.4.2+dfsg-10/), with Debian's MinGW-w64 cross
compiler, by the script qt6-mingw64-build.sh beside this file. You may replace them with
your own build of the same Qt version.

EOF
  cat /usr/share/common-licenses/LGPL-3
  printf '\n\n'
  cat /usr/share/common-licenses/GPL-3
} | crlf >"$licenses/Qt-LGPL-3.0.txt"
crlf <"$here/qt6-mingw64-build.sh" >"$licenses/qt6-mingw64-build.sh"
crlf </usr/share/doc/libqt6core6/copyright >"$licenses/Qt-third-party.txt"
{
  echo "imageformats/qjpeg.dll decodes JPEG pictures with the IJG's code, which Qt bundles:"
  echo
  echo "This software is based in part on the work of the Independent JPEG Group."
  echo
  cat /usr/share/doc/libjpeg62-turbo/copyright
} | crlf >"$licenses/IJG-JPEG.txt"
{
  echo "libgcc_s_seh-1.dll and libstdc++-6.dll are GCC's runtime libraries, under the GNU"
  echo "General Public License version 3 with the GCC Runtime Library Exception, below."
  echo
  sed -n '/^GCC RUNTIME LIBRARY EXCEPTION/,/presumption that third-party software/{p;n;p}' \
    /usr/share/doc/gcc-mingw-w64-base/copyright
  echo
  cat /usr/share/common-licenses/GPL-3
} | crlf >"$licenses/GCC-runtime-exception.txt"
{
  echo "libwinpthread-1.dll is MinGW-w64's winpthreads, under the licence below."
  echo
  awk '/^Files: mingw-w64-libraries\/winpthreads\/\*/ { on = 1 } on && /^$/ { exit } on' \
    /usr/share/doc/mingw-w64-common/copyright
  license=$(awk '/^Files: mingw-w64-libraries\/winpthreads\/\*/ { on = 1 }
    on && /^License:/ { print $2; exit }' /usr/share/doc/mingw-w64-common/copyright)
  echo
  # The licence's text is the paragraph that starts with its name alone.
  awk -v RS= -v name="License: $license" 'index($0, name "\n") == 1 { print; exit }' \
    /usr/share/doc/mingw-w64-common/copyright
} | crlf >"$licenses/winpthreads.txt"
crlf <"$here/LICENSE-Vostrel.txt" >"$licenses/Vostrel.txt"

# Names inside the zip are relative to the output folder: one top folder.
(cd "$out" && cmake -E tar cf "$name.zip" --format=zip "$name")
rm -rf "$stage"
echo "$out/$name.zip"
