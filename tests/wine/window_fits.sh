#!/usr/bin/env bash
# The window fits its monitor. On a 1920x1080 screen, a window saved at 3840x2160 beside a 4K
# monitor that is gone, and one saved at 5000x3000 with no monitor at all, each open within the
# work area with the setup screen, whose OK button takes a click and places the HUD on the
# screen; the tray's quit then saves the size the window got. Runs on a display and a Wine
# prefix of its own (the build folder is $1); the program pings only 127.0.0.1.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh"
wine_own_screen 1920x1080 "$build/wineprefix-own" "$0" "$@"
source "$root/scripts/run-dir.sh"
source "$root/scripts/program-watch.sh"
helper="$build/vorix_tray_command.exe"

program_in_scratch_folder "$build" wine_server_stop
cd "$work"


# Where the OK button is: the setup panel, at most 720 x 620 and 20 px inside the window on every
# side, is centred in the window; OK sits at its bottom right. Prints "x y" on the screen.
ok_button_at() {  # the window's rectangle as vorix_tray_command fits prints it
  sed -n 's/^window \[\(-\?[0-9]*\), \(-\?[0-9]*\), \([0-9]*\)x\([0-9]*\)\].*/\1 \2 \3 \4/p' <<<"$1" |
    awk '{ pw = $3 - 40 < 720 ? $3 - 40 : 720; ph = $4 - 40 < 620 ? $4 - 40 : 620
           printf("%d %d\n", $1 + ($3 + pw) / 2 - 40, $2 + ($4 + ph) / 2 - 44) }'
}

run_case() {  # name, lines for the [window] table
  local name=$1 window=$2
  echo "== $name"
  write_loopback_config config.toml
  # The window table from the case; every other table as written.
  WINDOW=$window awk '
    /^\[window\]/ { print; print ENVIRON["WINDOW"]; skip = 1; next }
    /^\[/ { skip = 0 }
    skip && /^(width|height|fullscreen|selected_monitor_index) =/ { next }
    { print }' config.toml > config.case && mv config.case config.toml
  "$WINE" ./vorix_system_monitor.exe >"$name.log" 2>&1 &
  pid=$!
  if ! wait_for_line "$name.log" "Registered global hotkey (Ctrl + Alt + X) for click-through toggle" 90; then
    echo "FAILED: $name: the program did not reach its first frame"; cat "$name.log"; failures=$((failures + 1))
    return
  fi
  check "$name: the saved monitor is not found" bash -c "! grep -qF 'Set borderless fullscreen' '$name.log'"
  local fits fits_status
  fits=$("$WINE" "$helper" fits 2>/dev/null)
  fits_status=$?
  check "$name: the window lies in the work area: ${fits%$'\r'}" [ "$fits_status" -eq 0 ]
  # A click on the screen where OK is drawn, pressed and released in frames of their own.
  local ok
  ok=$(ok_button_at "$fits")
  sleep 2
  # shellcheck disable=SC2086
  [ -n "$ok" ] && xdotool mousemove $ok && sleep 0.3 && xdotool mousedown 1 && sleep 0.3 && xdotool mouseup 1
  check "$name: a click on OK at ($ok) places the HUD on the screen" wait_for_line "$name.log" \
    "Set borderless fullscreen on monitor: [0, 0, 1920x1080]" 15
  rm -f config.toml
  check "$name: the tray's quit ends the program" quit_through_tray "$helper" 30
  wait "$pid" 2>/dev/null
  pid=
  check "$name: the size the window got is saved" \
    bash -c 'grep -qx "width = 1920.0" config.toml && grep -qx "height = 1080.0" config.toml'
  check "$name: nothing pinged another address" bash -c "! grep -q '1\.1\.1\.1' '$name.log' config.toml"
  if [ "$failures" -ne 0 ]; then echo "--- $name: program output"; cat "$name.log"; fi
}

# A 4K monitor right of this screen was the saved one; it has been unplugged.
run_case "4K monitor gone" 'x = 1920.0
y = 0.0
width = 3840.0
height = 2160.0
fullscreen = true
selected_monitor_index = 2
monitor_device_name = "\\\\.\\DISPLAY3"
monitor_hardware_id = "MONITOR\\GONE4K"'
run_case "5000 x 3000" 'width = 5000.0
height = 3000.0
fullscreen = false'

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "window_fits: all checks passed"
