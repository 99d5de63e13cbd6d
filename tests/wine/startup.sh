#!/usr/bin/env bash
# The real vorix_system_monitor.exe under Wine: it starts and logs its start-up, opens its window
# with the tray window beside it, a second start gives way with exit code 0, a close request
# hides the window to the tray and the tray brings it back, and the tray's quit ends the program
# with exit code 0 after writing config.toml. Runs on the virtual display of the Windows test run
# (the build folder is $1); the program pings only 127.0.0.1.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh"
export WINEPREFIX="$build/wineprefix"
source "$root/scripts/run-dir.sh"
source "$root/scripts/program-watch.sh"
helper="$build/vorix_tray_command.exe"

program_in_scratch_folder "$build"
write_loopback_config "$work/config.toml"
# SMART monitoring on: start-up sends the probe its first request (collected in process, as
# Wine reports every process elevated).
sed -i 's/^enabled = false$/enabled = true/' "$work/config.toml"
cd "$work"

wait_for_count() {  # file, text, count, seconds
  local i
  for ((i = 0; i < $4 * 10; i++)); do
    [ "$(grep -cF -- "$2" "$1")" -ge "$3" ] && return 0
    sleep 0.1
  done
  return 1
}
command_is() {  # expected exit code, helper command
  "$WINE" "$helper" "$2" >/dev/null 2>&1
  [ $? -eq "$1" ]
}

"$WINE" ./vorix_system_monitor.exe >first.log 2>&1 &
pid=$!
if ! wait_for_line first.log "Registered global hotkey (Ctrl + Alt + X) for click-through toggle" 90; then
  echo "FAILED: the program did not reach its first frame"; cat first.log; exit 1
fi
for line in "INFO vorix_system_monitor: Starting Vorix System Monitor Widget..." \
            "Successfully acquired single instance mutex" \
            "DXGI Adapter #0:" \
            "Config loaded successfully from:" \
            "Configuring DirectX 12 rendering pipeline with Intel iGPU (LowPower) preference..." \
            "Detected Monitor #1:" \
            "Startup Storage Temperature Engine: Running as Administrator (Elevated)" \
            "Startup Storage Query: Enumerated " \
            "INFO vorix_system_monitor::app::state: SMART monitoring option is ON: triggering immediate background probe at startup..." \
            "Loading native Windows font: Meiryo from C:\\Windows\\Fonts\\meiryo.ttc" \
            "Shell_NotifyIconW NIM_ADD result: BOOL(1)" \
            "Successfully acquired native HWND: HWND(0x" \
            "Set borderless fullscreen on monitor: [0, 0, 1280x800]"; do
  check "log: $line" has_line first.log "$line"
done
check "the tray window exists" command_is 0 find
check "the main window is visible" command_is 0 visible
check "the start-up request reaches the probe thread" wait_for_line first.log \
  "Triggering on-demand SMART health elevation probe..." 30
check "the start-up probe collects in process" wait_for_line first.log \
  "Current process is already elevated. Collecting SMART disk report directly in-process" 30

"$WINE" ./vorix_system_monitor.exe >second.log 2>&1
second=$?
check "a second start exits 0" [ "$second" -eq 0 ]
check "a second start says why" has_line second.log \
  "WARN vorix_system_monitor: Another instance of Vorix System Monitor is already active. Suppressing duplicate launch and exiting immediately."
check "a second start opens no window" bash -c '! grep -qF "Successfully acquired native HWND" second.log'

check "close request sent" command_is 0 close
check "a close request hides to the tray" wait_for_line first.log "Hide window to tray: result=BOOL(1)" 10
sleep 0.5
check "the hidden window is invisible" command_is 1 visible
check "the tray's show item" command_is 0 show
check "the tray's show reaches the frame" wait_for_line first.log "Received tray command: ShowMain - restoring main window" 10
sleep 0.5
check "the window is back" command_is 0 visible
# The icon's own callback message: a left click brings the hidden window back.
check "second close request sent" command_is 0 close
check "hidden again" wait_for_count first.log "Hide window to tray: result=BOOL(1)" 2 10
sleep 0.5
check "the hidden window is invisible again" command_is 1 visible
check "left click on the tray icon" command_is 0 click
check "the click reaches the frame" wait_for_count first.log "Received tray command: ShowMain - restoring main window" 2 10
sleep 0.5
check "the click shows the window" command_is 0 visible

rm -f config.toml
check "the tray's quit item" command_is 0 quit
status=
for ((i = 0; i < 300; i++)); do
  if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; pid=; break; fi
  sleep 0.1
done
check "quit ends the program" [ -n "$status" ]
check "quit exits 0" [ "${status:-1}" -eq 0 ]
check "quit logs the shutdown" has_line first.log \
  "Processing complete shutdown: removing tray icon, saving config, and terminating process..."
check "quit writes config.toml" [ -f config.toml ]
check "the saved ping target is loopback" has_line config.toml 'ping_target = "127.0.0.1"'
check "nothing pinged another address" bash -c '! grep -q "1\.1\.1\.1" first.log config.toml'

if [ "$failures" -ne 0 ]; then
  echo "--- program output"; cat first.log
  exit 1
fi
echo "startup: all checks passed"
