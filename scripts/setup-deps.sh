#!/usr/bin/env bash
# Installs the Debian packages the build needs, when any is missing.
# Quick and silent when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang clang-format libclang-rt-14-dev pkg-config ccache python3
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev zlib1g-dev libssl-dev libstb-dev fonts-dejavu-core
  libglm-dev libhowardhinnant-date-dev libfmt-dev libspdlog-dev
  libcurl4-openssl-dev libcpp-httplib-dev libsqlite3-dev libasio-dev postgresql libpq-dev
  libbullet-dev libarchive-dev libicu-dev libtinygltf-dev
  libsdbus-c++-dev dbus-daemon python3-dbus python3-gi
  libsdl2-dev libepoxy-dev libvorbis-dev sox libsox-fmt-base
  libegl1 libegl-mesa0 libgl1-mesa-dri libgles2 xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
