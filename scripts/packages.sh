# Sourced by run.sh and test.sh: the Debian 12 packages the program needs to
# build and run, those only the tests need, and a step that installs those
# that are missing.

BUILD_PACKAGES="build-essential cmake pkg-config qt6-base-dev libgstreamer1.0-dev
  libgstreamer-plugins-base1.0-dev"
RUN_PACKAGES="gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-ugly
  gstreamer1.0-libav qt6-translations-l10n fonts-noto-core fonts-kacst fonts-hosny-amiri fonts-arabeyes xdg-utils"
# libc6-dbg names the loader's frames, which one leak suppression needs.
TEST_PACKAGES="libgtest-dev clang libclang-rt-14-dev xvfb xauth trayer xdotool x11-utils imagemagick
  openbox libgstrtspserver-1.0-dev libc6-dbg pulseaudio gtk-update-icon-cache"

install_missing() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$pkg")
  done
  if [ ${#missing[@]} -eq 0 ]; then
    echo "== all needed Debian packages are installed"
    return 0
  fi
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || {
      echo "== missing packages: ${missing[*]}; run as root or install sudo" >&2
      return 1
    }
    sudo="sudo"
  fi
  echo "== installing Debian packages: ${missing[*]}"
  $sudo apt-get update -q || return 1
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends \
    "${missing[@]}" || return 1
}
