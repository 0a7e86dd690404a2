#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the client needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-webengine-dev qt6-webchannel-dev qt6-image-formats-plugins qt6-qpa-plugins
  libgl-dev libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxi-dev libxtst-dev libcurl4-openssl-dev libgif-dev libzstd-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and the sanitizers
  clang libclang-rt-dev
  # the .deb (scripts/test-deb.sh): dpkg-shlibdeps finds its dependencies
  dpkg-dev
  # run: fonts for the Chinese interface texts
  fonts-wqy-microhei
  # demo web system and its FTP server
  python3 python3-pyftpdlib python3-pytest
  # desktop for the end-to-end tests
  xvfb xauth openbox trayer xdotool xclip wmctrl x11-utils x11-xserver-utils
  # the desktop-entry launch tests start the entry with GLib's "gio launch"
  libglib2.0-bin
  # programs the tests call: ImageMagick (import, convert)
  imagemagick
  # ... certificates for the demo's HTTPS, pdftotext (printed pages)
  python3-cryptography poppler-utils
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
