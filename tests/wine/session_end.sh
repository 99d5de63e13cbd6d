#!/usr/bin/env bash
# Settings are saved when the Windows session ends. The running program has a setting changed in
# memory only (the tray's settings command switches click-through off), then
# `wineboot --end-session --kill` ends the session as a sign-out does: config.toml holds the
# change before the program is ended. Ending the session ends every program of a prefix, so this
# runs on a display and a Wine prefix of its own (the build folder is $1); the program pings only
# 127.0.0.1.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh"
wine_own_screen 1280x800 "$build/wineprefix-own" "$0" "$@"
source "$root/scripts/run-dir.sh"
source "$root/scripts/program-watch.sh"
helper="$build/vorix_tray_command.exe"

program_in_scratch_folder "$build" wine_server_stop
write_loopback_config "$work/config.toml"
sed -i 's/^click_through = false$/click_through = true/' "$work/config.toml"
cd "$work"


"$WINE" ./vorix_system_monitor.exe >program.log 2>&1 &
pid=$!
disown "$pid"  # the session's end kills it: no job report
if ! wait_for_line program.log "Set click through: enable=true" 90; then
  echo "FAILED: the program did not reach its first frame with click-through on"; cat program.log; exit 1
fi
"$WINE" "$helper" settings >/dev/null 2>&1
check "the tray's settings command arrives" wait_for_line program.log \
  "Received tray command: OpenSettings - restoring and showing setup" 15
check "it switches click-through off" wait_for_line program.log "Set click through: enable=false" 5

# Whatever the file holds now, the end of the session must write it.
rm -f config.toml
started=$SECONDS
"$WINE" wineboot --end-session --kill >wineboot.log 2>&1
check "the session ends within 10 s" [ $((SECONDS - started)) -le 10 ]
ended=
for ((i = 0; i < 100; i++)); do
  if ! program_alive; then ended=1; break; fi
  sleep 0.1
done
check "the program is ended with the session" [ -n "$ended" ]
[ -n "$ended" ] && pid=
saved_at_end() {
  grep -A 2 -F "Windows session ending: saving config before the process is ended..." program.log |
    grep -qF "Config saved to"
}
check "the session end saves" saved_at_end
check "config.toml is written" [ -f config.toml ]
check "it holds the change made in memory" has_line config.toml "click_through = false"
check "the saved ping target is loopback" has_line config.toml 'ping_target = "127.0.0.1"'
check "nothing pinged another address" bash -c '! grep -q "1\.1\.1\.1" program.log config.toml'

if [ "$failures" -ne 0 ]; then
  echo "--- program output"; cat program.log
  echo "--- wineboot output"; cat wineboot.log
  exit 1
fi
echo "session_end: all checks passed"
