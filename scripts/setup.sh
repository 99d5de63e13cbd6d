#!/usr/bin/env bash
# Installs every Debian package the build needs (only what is missing) and prepares
# build/deps: Dear ImGui's core sources from Debian's source package and a header folder
# for the mingw build that holds only the header-only libraries.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/build/deps"
mkdir -p "$deps"

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev ccache
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
  wine64 wine xvfb xauth x11-utils xdotool imagemagick
  libimgui-dev libtomlplusplus-dev libfmt-dev libstb-dev libvulkan-dev
  googletest libgtest-dev libbenchmark-dev
  fonts-noto-cjk fonts-dejavu-core mesa-vulkan-drivers python3 python3-pil dpkg-dev
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -ne 0 ]; then echo "setup: run as root to install packages" >&2; exit 1; fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Dear ImGui core sources (Debian ships only headers and backends in libimgui-dev).
if [ ! -f "$deps/imgui/imgui.cpp" ]; then
  echo "setup: fetching Dear ImGui sources (Debian source package imgui)"
  apt_dir="$deps/apt"
  rm -rf "$apt_dir" "$deps/imgui-src"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$deps/imgui-src"
  src_list=/etc/apt/sources.list.d/debian.sources
  if [ -f "$src_list" ]; then
    sed 's/^Types: deb$/Types: deb-src/' "$src_list" > "$apt_dir/sources.list.d/debian-src.sources"
  else
    sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources.list.d/debian-src.list"
  fi
  opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
        -o "Dir::State::Lists=$apt_dir/lists")
  apt-get "${opts[@]}" update -qq
  (cd "$deps/imgui-src" && apt-get "${opts[@]}" source --download-only imgui=1.86+ds-1 -qq 2>/dev/null \
     || apt-get "${opts[@]}" source --download-only imgui -qq)
  tar -C "$deps/imgui-src" -xf "$deps"/imgui-src/imgui_1.86*.orig.tar.*
  rm -rf "$deps/imgui"
  mv "$deps"/imgui-src/imgui-1.86* "$deps/imgui"
  rm -rf "$deps/imgui-src"
fi

# Header folder for the mingw build: never -isystem /usr/include there (glibc would shadow mingw).
inc="$deps/mingw-include"
mkdir -p "$inc"
for h in toml++ fmt stb vulkan vk_video; do
  [ -e "/usr/include/$h" ] && ln -sfn "/usr/include/$h" "$inc/$h"
done
ln -sfn /usr/include/stb/stb_image.h "$inc/stb_image.h"
echo "setup: ok"
