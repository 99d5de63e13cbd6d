#!/usr/bin/env bash
# The HUD's window at 150 % (LogPixels 144) on a 1920 x 1080 screen. Saved in compact mode, it
# opens as the 450 x 210 compact window (300 x 140 logical) at its monitor's corner; a pointer
# drag of its bottom-right corner makes it larger, and a drag past the minimum stops at 390 x 210
# (260 x 140 logical). Moved to the screen's corner, its "Full" button gives it the saved full
# size inside the work area. The tray's quit then saves the full size as configured, not the
# size the user dragged. Runs on a display and a Wine prefix of its own (the build folder is $1);
# the program pings only 127.0.0.1.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh"
wine_own_screen 1920x1080 "$build/wineprefix-scaled" "$0" "$@"
source "$root/scripts/run-dir.sh"
source "$root/scripts/program-watch.sh"
helper="$build/vorix_tray_command.exe"

program_in_scratch_folder "$build" wine_server_stop
cd "$work"
# 150 % for the whole session, as a desktop set to it has from sign-in: the server and the
# desktop start again with it, so that every process agrees on the scale.
"$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wine_server_stop
"$WINESERVER" -w
wine_server_start
"$WINE" cmd /c exit 0 >/dev/null 2>&1 || true

# The window's rectangle as "x y width height", from vorix_tray_command fits.
window_rect() {
  "$WINE" "$helper" fits 2>/dev/null |
    sed -n 's/^window \[\(-\?[0-9]*\), \(-\?[0-9]*\), \([0-9]*\)x\([0-9]*\)\].*/\1 \2 \3 \4/p'
}

# A left-button drag on the screen in steps, as a hand moves the pointer.
drag() {  # from x, from y, to x, to y
  local i
  xdotool mousemove "$1" "$2" && sleep 0.3 && xdotool mousedown 1 && sleep 0.3
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8)) && sleep 0.1
  done
  sleep 0.3 && xdotool mouseup 1 && sleep 1
}

write_loopback_config config.toml
# On its monitor (index 0), in compact mode, not full screen.
sed -i -e 's/^compact_mode = false$/compact_mode = true/' -e 's/^fullscreen = true$/fullscreen = false/' config.toml
grep -qx "selected_monitor_index = 0" config.toml || { echo "FAILED: the loopback config names no monitor"; exit 1; }
"$WINE" ./vorix_system_monitor.exe >program.log 2>&1 &
pid=$!
if ! wait_for_line program.log "Registered global hotkey (Ctrl + Alt + X) for click-through toggle" 90; then
  echo "FAILED: the program did not reach its first frame"; cat program.log; exit 1
fi
sleep 2
check "the monitor is at 150 %" has_line program.log "DPI=144"
rect=$(window_rect)
check "opens as the compact window at the work area's corner: [$rect]" [ "$rect" = "0 0 450 210" ]

drag 447 207 700 500
rect=$(window_rect)
read -r _ _ width height <<<"$rect"
check "a drag of the bottom-right corner makes it larger: [$rect]" [ "${width:-0}" -gt 600 -a "${height:-0}" -gt 400 ]

drag $((width - 3)) $((height - 3)) 100 60
rect=$(window_rect)
check "dragged past the minimum it stops at 260 x 140 logical: [$rect]" [ "$rect" = "0 0 390 210" ]

"$WINE" "$helper" corner >/dev/null 2>&1
rect=$(window_rect)
check "moved to the screen's corner: [$rect]" [ "$rect" = "1530 870 390 210" ]
# "▣ Full" is the title bar's second button from the right: about 55 logical pixels left of the
# window's right edge, in the middle of the 32-pixel bar.
xdotool mousemove $((1920 - 55 * 3 / 2)) $((870 + 16 * 3 / 2)) && sleep 0.3 && xdotool mousedown 1 && sleep 0.3 &&
  xdotool mouseup 1 && sleep 1.5
rect=$(window_rect)
check "\"Full\" at the corner gives the saved size inside the work area: [$rect]" [ "$rect" = "640 280 1280 800" ]
check "the whole window lies in the work area" "$WINE" "$helper" fits

rm -f config.toml
check "the tray's quit ends the program" quit_through_tray "$helper" 30
wait "$pid" 2>/dev/null
pid=
check "the configured full size is saved, not the dragged one" \
  bash -c 'grep -qx "width = 1280.0" config.toml && grep -qx "height = 800.0" config.toml'
check "compact mode is saved off" grep -qx "compact_mode = false" config.toml
check "nothing pinged another address" bash -c "! grep -q '1\.1\.1\.1' program.log config.toml"
if [ "$failures" -ne 0 ]; then echo "--- program output"; cat program.log; exit 1; fi
echo "window_resize: all checks passed"
