#!/usr/bin/env bash
# Runs a Windows program under Wine on a virtual display (VORIX_SCREEN, default 1920x1080), waits, saves a PNG of the
# whole screen and stops the program.
#
#   scripts/screenshot.sh [-o out.png] [-w seconds] [-x command] [program.exe [arguments...]]
#
# -x runs a shell command on the virtual display after the wait and before the picture, for
# input the picture should show (for example xdotool clicks).
#
# Without a program it runs build/windows/vorix_system_monitor.exe from build/run (prepared as
# scripts/run.sh does, with ping target 127.0.0.1). The PNG goes to build/screenshot.png unless
# -o says otherwise; the wait defaults to 6 seconds.
#
# Renderer: chosen by scripts/wine-env.sh (Vulkan on Debian 12's lavapipe; VORIX_D3D12=1 for
# Direct3D 12 on the backports lavapipe).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/build/screenshot.png"
wait_seconds=6
input_command=""
while getopts "o:w:x:" opt; do
  case $opt in
    o) out=$(realpath -m "$OPTARG") ;;
    w) wait_seconds=$OPTARG ;;
    x) input_command=$OPTARG ;;
    *) echo "usage: $0 [-o out.png] [-w seconds] [-x command] [program.exe [arguments...]]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

"$root/scripts/build.sh" >/dev/null
source "$root/scripts/wine-env.sh"
wine_prefix_ready

if [ $# -gt 0 ]; then
  program=$(realpath "$1"); shift
  work_dir=$(dirname "$program")
else
  source "$root/scripts/run-dir.sh"
  prepare_run_dir
  program="$run_dir/vorix_system_monitor.exe"
  work_dir="$run_dir"
fi

wine_renderer_ready || exit 1
echo "screenshot: $wine_renderer"

mkdir -p "$(dirname "$out")"
log="${out%.png}.log"
export program work_dir out wait_seconds log WINE input_command
# Inside the virtual display: start the program, wait, take the picture, stop the program.
xvfb-run -a -s "-screen 0 ${VORIX_SCREEN:-1920x1080}x24 -nolisten tcp" bash -c '
  cd "$work_dir"
  "$WINE" "$program" "$@" >"$log" 2>&1 &
  pid=$!
  sleep "$wait_seconds"
  if [ -n "$input_command" ]; then
    bash -c "$input_command" || echo "screenshot: the input command failed" >&2
  fi
  status=0
  if kill -0 "$pid" 2>/dev/null; then
    import -window root "$out" || status=1
    kill "$pid" 2>/dev/null || true
  else
    echo "screenshot: the program ended before the picture was taken" >&2
    status=1
  fi
  wait "$pid" 2>/dev/null || true
  exit $status
' screenshot "$@"
echo "screenshot: saved $out (program output in $log)"
