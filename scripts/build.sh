#!/usr/bin/env bash
# Installs what is missing, then configures and builds the native and the Windows trees.
#   build/native   portable code and its tests (Linux)
#   build/windows  vorix_system_monitor.exe, ZephWidgetDiskSensor.exe and the Windows tests
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
jobs=${VORIX_JOBS:-$(nproc)}
cfg() {  # dir, extra args...
  local dir=$1; shift
  if [ ! -f "$root/build/$dir/build.ninja" ]; then
    cmake -S "$root" -B "$root/build/$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
  fi
}
cfg native
cfg windows -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake"
cmake --build "$root/build/native" -j "$jobs"
cmake --build "$root/build/windows" -j "$jobs"
echo "build: Windows executables are in $root/build/windows/ (vorix_system_monitor.exe, ZephWidgetDiskSensor.exe)"
