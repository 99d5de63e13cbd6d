#!/usr/bin/env bash
# scripts/run.sh, the README's first command, shows the HUD: started as a person starts it (the
# build skipped, a scratch run folder whose config.toml pings only 127.0.0.1), on the virtual
# display of the Windows test run, the screen shows a picture of many colours that keeps
# changing (the clock's seconds). A renderer that presents a blank screen fails here.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
if [ "$build" != "$root/build/windows" ]; then
  echo "FAILED: scripts/run.sh runs the build in $root/build/windows, not $build"; exit 1
fi
source "$root/scripts/wine-env.sh"
source "$root/scripts/program-watch.sh"
make_scratch_folder

VORIX_NO_BUILD=1 VORIX_RUN_DIR="$work/run" bash "$root/scripts/run.sh" >"$work/run.log" 2>&1 &
pid=$!  # run.sh waits for the program and ends with its exit code
fail() {
  echo "FAILED: $1"
  echo "--- scripts/run.sh output"; cat "$work/run.log"
  exit 1
}

# A picture: its number of distinct colours and its checksum. A blank screen has one colour;
# the HUD's text, graphs and their anti-aliasing have hundreds.
picture() {
  import -window root -depth 8 "$work/screen.png" 2>/dev/null || { echo "0 -"; return; }
  echo "$(convert "$work/screen.png" -format %k info: 2>/dev/null || echo 0) $(md5sum <"$work/screen.png" | cut -d' ' -f1)"
}
min_colours=64

# Generous bounds: the program's start under a busy Wine takes seconds. The screen passes once a
# many-coloured picture is followed by a different many-coloured one.
first=
colours=0
passed=0
deadline=$((SECONDS + 90))
while [ "$SECONDS" -lt "$deadline" ]; do
  program_alive || fail "the program ended by itself"
  read -r colours sum < <(picture)
  if [ "$colours" -ge "$min_colours" ]; then
    if [ -z "$first" ]; then
      first=$sum
    elif [ "$sum" != "$first" ]; then
      echo "ok: the screen shows a moving picture of $colours colours"
      passed=1
      break
    fi
  fi
  sleep 1
done
[ "$passed" -eq 1 ] || {
  if [ -n "$first" ]; then fail "the picture did not change (frozen clock)"; fi
  fail "the screen stayed blank ($colours colours in the last picture, at least $min_colours expected)"
}

# The tray's quit ends it cleanly.
quit_through_tray "$build/vorix_tray_command.exe" 30 || fail "the tray's quit did not end the program"
wait "$pid"
status=$?
pid=
[ "$status" -eq 0 ] || fail "the program exited with code $status after the tray's quit"
echo "run_shows_hud: all checks passed"
