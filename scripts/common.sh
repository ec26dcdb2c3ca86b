# Shared by scripts/run and scripts/test: Debian packages and the CMake build.

# How many compilers and tests run at once: every processor, unless VOSTREL_JOBS says fewer
# (several builds sharing one machine).
VOSTREL_JOBS=${VOSTREL_JOBS:-$(nproc)}

# The Debian packages that building and testing need, each named once.
VOSTREL_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils qt6-translations-l10n
  xdotool xclip x11-apps netpbm desktop-file-utils dpkg-dev file clang-format openbox)

# What bench/gui-compare.sh adds: a window manager for the virtual X server, and the X
# libraries that vostrel-xprobe reads the screen and sends keys with.
VOSTREL_BENCH_PACKAGES=(openbox libx11-dev libxext-dev libxtst-dev)

# What the Windows build adds: the MinGW-w64 compilers, Wine to run its tests (on Debian 12 the
# wine and wineserver commands come from the package wine), GoogleTest's sources, the host's Qt
# for moc, rcc and uic, Qt's German texts and the licence notices for the package, and a
# virtual X display with a window manager, xdotool and the screenshot tools for the editor
# under Wine.
VOSTREL_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix wine wine64 googletest
  clang-format qt6-base-dev qt6-translations-l10n libjpeg62-turbo groff-base xvfb xauth openbox
  xdotool x11-apps netpbm)

# What scripts/fuzz needs on top: clang with libFuzzer and the sanitizer runtimes.
VOSTREL_FUZZ_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev)

# Installs the missing packages when running as root; otherwise names the one command to run.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' \
      || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing ${missing[*]}..."
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq "${missing[@]}" >/dev/null
  else
    echo "Some packages are missing. Run this once, then start again:"
    echo "sudo apt-get install ${missing[*]}"
    exit 1
  fi
}

# Configures (with Ninja the first time; the options given each time) and builds into the
# given folder.
build_into() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  elif [ $# -gt 0 ]; then
    cmake -S . -B "$dir" "$@" >/dev/null
  fi
  cmake --build "$dir" --parallel "$VOSTREL_JOBS"
}

# Fails, naming the files, when a C++ source is not in the project's clang-format style.
check_format() {
  local files
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files '*.cpp' '*.h')
  else
    files=$(find core gui cli tests bench fuzz -name '*.cpp' -o -name '*.h' 2>/dev/null)
  fi
  local drifted=()
  local file
  for file in $files; do
    clang-format --dry-run --Werror "$file" >/dev/null 2>&1 || drifted+=("$file")
  done
  if [ ${#drifted[@]} -gt 0 ]; then
    echo "Not in the project's format (clang-format -i fixes them):"
    printf '  %s\n' "${drifted[@]}"
    return 1
  fi
}

# Prints the prefix of the Qt for MinGW to build the editor with: VOSTREL_QT_MINGW when set, else
# the archive VOSTREL_QT_MINGW_ARCHIVE (by default ../shared/windows-qt/qt6-mingw64.tar.xz beside
# the checkout), unpacked once into the given build folder. Without either, prints why and fails.
find_windows_qt() {
  local dir=$1
  local archive=${VOSTREL_QT_MINGW_ARCHIVE:-../shared/windows-qt/qt6-mingw64.tar.xz}
  if [ -n "${VOSTREL_QT_MINGW:-}" ]; then
    if [ ! -f "$VOSTREL_QT_MINGW/lib/cmake/Qt6/Qt6Config.cmake" ]; then
      echo "VOSTREL_QT_MINGW=$VOSTREL_QT_MINGW holds no Qt 6 (no lib/cmake/Qt6/Qt6Config.cmake)"
      return 1
    fi
    (cd "$VOSTREL_QT_MINGW" && pwd)
    return 0
  fi
  local qt=$PWD/$dir/qt6-mingw64
  if [ -f "$archive" ] && { [ ! -f "$qt/.unpacked" ] || [ "$archive" -nt "$qt/.unpacked" ]; }; then
    rm -rf "$qt"
    tar -C "$dir" -xJf "$archive" && touch "$qt/.unpacked" || {
      echo "$archive could not be unpacked"
      return 1
    }
  fi
  if [ ! -f "$qt/.unpacked" ]; then
    echo "no Qt for MinGW (set VOSTREL_QT_MINGW=DIR, or put $archive in place)"
    return 1
  fi
  echo "$qt"
}

# Builds GoogleTest from Debian's sources with the Windows toolchain and installs it inside the
# given build folder; prints the folder of its CMake package.
build_windows_googletest() {
  local dir=$1 toolchain=$2
  local install=$PWD/$dir/googletest-install
  if [ ! -f "$install/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$dir/googletest" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$install" >/dev/null
    cmake --build "$dir/googletest" --parallel "$VOSTREL_JOBS" >/dev/null
    cmake --install "$dir/googletest" >/dev/null
  fi
  echo "$install/lib/cmake/GTest"
}
