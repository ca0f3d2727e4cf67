#!/usr/bin/env bash
# Installs the Debian packages the build needs, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake pkg-config clang clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev nlohmann-json3-dev libglm-dev
  libsdl2-dev libepoxy-dev libimgui-dev
  libbullet-dev librecast-dev libenet-dev libcpp-httplib-dev
  libhiredis-dev redis-server
  libstb-dev libpng-dev
  python3 fonts-dejavu-core xvfb xauth
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -gt 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $sudo apt-get update -q
  $sudo apt-get install -y -q "${missing[@]}"
fi

# The ImGui window and GL backends are built from the sources the package ships
# under /usr/share/doc; slim systems leave that folder out unless asked.
backends=/usr/share/doc/libimgui-dev/examples/backends
if [ ! -f "$backends/imgui_impl_sdl.cpp" ] || [ ! -f "$backends/imgui_impl_opengl3.cpp" ]; then
  echo "install-deps: reinstalling libimgui-dev with its backend sources"
  $sudo apt-get install -y -q --reinstall \
    -o Dpkg::Options::="--path-include=/usr/share/doc/libimgui-dev/*" libimgui-dev
fi
