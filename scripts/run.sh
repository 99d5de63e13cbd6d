#!/usr/bin/env bash
# Installs what is missing, builds, and starts vorix_system_monitor.exe under Wine from
# build/run (a folder holding the executables, the assets and a config.toml whose ping target
# is loopback), drawing through the renderer scripts/wine-env.sh chooses. Without a display it
# runs on a virtual X display and says so.
#
# VORIX_NO_BUILD=1 skips installing and building; VORIX_RUN_DIR runs from another folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ "${VORIX_NO_BUILD:-0}" = 1 ] || "$root/scripts/build.sh"
source "$root/scripts/wine-env.sh"
wine_prefix_ready
wine_renderer_ready
echo "run: $wine_renderer"
source "$root/scripts/run-dir.sh"
prepare_run_dir
cd "$run_dir"
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display found; running on a virtual X display (xvfb-run). Stop with Ctrl+C."
  exec xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$WINE" ./vorix_system_monitor.exe
fi
exec "$WINE" ./vorix_system_monitor.exe
