#!/usr/bin/env bash
# Installs what is missing, builds, and starts vorix_system_monitor.exe under Wine from
# build/run (a folder holding the executables, the assets and a config.toml whose ping target
# is loopback), drawing through the renderer scripts/wine-env.sh chooses. Without a display it
# runs on a virtual X display and says so.
#
# Stopping: "終了" in the tray icon's menu or the HUD's quit button (with a display), or Ctrl+C
# in this terminal. The program runs in a process group of its own, so Ctrl+C reaches this
# script alone, which then ends the program and the virtual display and waits for both.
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

interrupted=0
trap 'interrupted=1' INT TERM HUP
if [ -z "${DISPLAY:-}" ]; then
  echo "run: no display found; running on a virtual X display (xvfb-run). Stop with Ctrl+C."
  setsid xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" "$WINE" ./vorix_system_monitor.exe &
  virtual=1
else
  echo "run: stop with \"終了\" in the tray icon's menu, the HUD's quit button, or Ctrl+C in this terminal."
  setsid "$WINE" ./vorix_system_monitor.exe &
  virtual=0
fi
# Not a group leader when started, so setsid runs the command itself: its process id is the
# new group's id.
group=$!

status=0
wait "$group" || status=$?
[ "$interrupted" = 1 ] || exit "$status"

# Ctrl+C: the tray's quit, as "終了" gives it (the settings are saved); xvfb-run, the group's
# leader on a virtual display, then stops its X server and clears its files by itself. What is
# still there after 10 s is ended, after 15 s killed.
trap '' INT TERM HUP
echo "run: stopping the program"
alive() { case "$(ps -o stat= -p "$group" 2>/dev/null)" in "" | Z*) return 1 ;; esac; }
wait_gone() {  # tenths of a second
  local i
  for ((i = 0; i < $1; i++)); do
    alive || return 0
    sleep 0.1
  done
  return 1
}
# The quit goes through the program's own display: on the virtual one, the X server's display
# and cookie file are read from its command line (xvfb-run chose them).
quit() {
  if [ "$virtual" = 1 ]; then
    local xvfb args
    xvfb=$(pgrep -g "$group" -x Xvfb | head -n 1) || return 1
    read -r -a args < <(ps -o args= -p "$xvfb") || return 1
    local i display="" auth=""
    for ((i = 0; i < ${#args[@]}; i++)); do
      case "${args[i]}" in
        :*) display=${args[i]} ;;
        -auth) auth=${args[i + 1]:-} ;;
      esac
    done
    [ -n "$display" ] || return 1
    DISPLAY=$display XAUTHORITY=$auth timeout 5 "$WINE" "$root/build/windows/vorix_tray_command.exe" quit \
      >/dev/null 2>&1
  else
    timeout 5 "$WINE" "$root/build/windows/vorix_tray_command.exe" quit >/dev/null 2>&1
  fi
}
# Until the tray window exists (Ctrl+C early in the start) the quit is sent again every second.
quit_sent=0
deadline=$((SECONDS + 10))
while [ "$SECONDS" -lt "$deadline" ]; do
  if [ "$quit_sent" = 0 ] && quit; then quit_sent=1; fi
  wait_gone 10 && break
done
if alive; then
  echo "run: the program did not quit within 10 s; ending it"
  for p in $(pgrep -g "$group" || true); do
    if [ "$virtual" = 0 ] || [ "$p" != "$group" ]; then kill -TERM "$p" 2>/dev/null || true; fi
  done
  wait_gone 50 || kill -KILL -- "-$group" 2>/dev/null || true
fi
wait "$group" 2>/dev/null || true
exit 130
