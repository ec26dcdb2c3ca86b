# Shared by scripts/run and scripts/test: Debian packages and the CMake build.

# The Debian packages that building and testing need, each named once.
VOSTREL_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libjpeg-dev
  libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils qt6-translations-l10n
  xdotool x11-apps netpbm desktop-file-utils dpkg-dev file)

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

# Configures (only the first time) and builds into the given folder.
build_into() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  fi
  cmake --build "$dir" --parallel "$(nproc)"
}
