#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing the game need, when any is missing.
# Run by play.sh and test.sh; pass "test" to add the test-only tools, "web" for only what the
# browser version's build needs (web.sh), "release" for what release.sh builds.
set -euo pipefail

web_packages=(cmake make python3 python3-polib emscripten)
plok_packages=(g++ cmake make pkg-config gettext libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev
  zlib1g-dev libpng-dev libfontconfig-dev libx11-dev libasound2-dev libwayland-dev wayland-protocols fonts-ipafont-gothic
  libdecor-0-plugin-1-cairo libegl1 libgles2 libgl1-mesa-dri)
if [ "${1:-}" = web ]; then
  plok_packages=("${web_packages[@]}")
elif [ "${1:-}" = release ]; then
  plok_packages+=(g++-mingw-w64-x86-64-posix nsis osslsigncode "${web_packages[@]}")
elif [ "${1:-}" = test ]; then
  plok_packages+=(libgtest-dev libbenchmark-dev xvfb libxtst-dev libxfixes-dev libxss-dev x11-utils
    xauth strace clang-tidy cppcheck desktop-file-utils appstream dpkg-dev file lintian man-db
    openbox pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon weston sway kwin-wayland xwayland grim g++-mingw-w64-x86-64-posix googletest nsis wine wine64
    osslsigncode openssl "${web_packages[@]}" chromium firefox-esr webkit2gtk-driver python3-websocket
    python3-pil python3-fonttools python3-brotli fonts-vlgothic locales git)
fi

# Sets $sudo for commands that need root: empty as root, else sudo; where there is no sudo, says
# what to run as root ($1) and stops.
need_root() {
  sudo=""
  [ "$(id -u)" -eq 0 ] && return
  if ! command -v sudo >/dev/null; then
    echo "deps.sh: sudo is not installed; as root, run: $1" >&2
    exit 1
  fi
  sudo="sudo"
}

missing=()
for p in "${plok_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  need_root "apt-get install ${missing[*]}"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The tests run the game in Japanese too: the locale the messages are chosen by.
if [ "${1:-}" = test ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  need_root "localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8"
  $sudo localedef -i ja_JP -c -f UTF-8 ja_JP.UTF-8
fi
