#!/usr/bin/env bash
# Installs everything the build, the program and the tests need on Debian 12.
set -euo pipefail
packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins libgl1-mesa-dev libfontconfig-dev
  ffmpeg fonts-crosextra-carlito
  libavformat-dev libavcodec-dev libavutil-dev
  libbenchmark-dev
  clang libclang-rt-14-dev clang-tidy clang-format
  parallel slurm-wlm munge
  xvfb xauth xdotool openbox libxcb1-dev x11-utils trayer
  desktop-file-utils appstream dbus-daemon
  dpkg-dev help2man lintian man-db
  qt6-translations-l10n
  qt6-wayland sway grim at-spi2-core python3-pyatspi
  xdg-utils libglib2.0-bin python3-gi
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi
