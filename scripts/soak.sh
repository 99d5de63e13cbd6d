#!/usr/bin/env bash
# Runs the real vorix_system_monitor.exe under Wine for a while and watches that it stays alive.
#
#   scripts/soak.sh [minutes]      (default 10)
#
# The program runs on a virtual display of its own, from a scratch folder with a config.toml
# whose ping target is 127.0.0.1, drawing through the renderer scripts/wine-env.sh chooses. Every 30 seconds one line
# reports whether the screen still changes (two pictures a few seconds apart: the clock's seconds
# must move), the program's CPU use over the last period and its resident memory. It fails when
# the screen freezes, when the program ends by itself, or when resident memory grows by more than
# 10 % over its level at two minutes. At the end the tray's quit item must end the program with
# exit code 0. Exit code 0 when all of that held.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
period=30

# ------------------------------------------------------------------ on the virtual display
if [ "${1:-}" = "--inside" ]; then
  minutes=$2
  work=$3
  source "$root/scripts/wine-env.sh"
  source "$root/scripts/program-watch.sh"
  # A renderer that draws here, so a frozen clock can be told from a moving one.
  wine_renderer_ready || { echo "soak: FAILED: no renderer"; exit 1; }
  echo "soak: $wine_renderer"
  wine_server_start
  cd "$work"
  "$WINE" ./vorix_system_monitor.exe >program.log 2>&1 &
  pid=$!
  hz=$(getconf CLK_TCK)

  picture() { import -window root -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1; }
  finish() {  # exit code, reason
    program_alive && kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    wine_server_stop
    if [ "$1" -ne 0 ]; then
      echo "soak: FAILED: $2"
      echo "--- last program output"
      tail -n 40 program.log
    fi
    exit "$1"
  }

  # The first frame: the window set-up is logged once the HUD runs.
  wait_for_line program.log "Successfully acquired native HWND" 90 ||
    finish 1 "the program did not reach its first frame"

  start=$(date +%s)
  last_cpu=$(program_cpu_ticks)
  last_time=$start
  first_rss=$(program_rss_kb)
  baseline=
  peak_growth=0.0
  cpu_total=0
  checks=$((minutes * 60 / period))
  rss=$first_rss
  for ((n = 1; n <= checks; n++)); do
    # Each check ends on its 30-second mark: two pictures 2.5 s apart before it.
    wait_s=$((start + n * period - 3 - $(date +%s)))
    [ "$wait_s" -gt 0 ] && sleep "$wait_s"
    program_alive || finish 1 "the program ended by itself"
    before=$(picture)
    sleep 2.5
    after=$(picture)
    program_alive || finish 1 "the program ended by itself"
    now=$(date +%s)
    cpu=$(program_cpu_ticks)
    rss=$(program_rss_kb)
    pct=$(awk -v d=$((cpu - last_cpu)) -v t=$((now - last_time)) -v hz="$hz" \
      'BEGIN { printf("%.1f", t > 0 ? d / hz / t * 100 : 0) }')
    cpu_total=$((cpu_total + cpu - last_cpu))
    last_cpu=$cpu
    last_time=$now
    elapsed=$((now - start))
    growth=
    if [ -z "$baseline" ] && [ $((n * period)) -ge 120 ]; then
      baseline=$rss
    elif [ -n "$baseline" ]; then
      growth=$(awk -v r="$rss" -v b="$baseline" 'BEGIN { printf("%.1f", (r - b) * 100 / b) }')
      peak_growth=$(awk -v g="$growth" -v p="$peak_growth" 'BEGIN { print (g > p ? g : p) }')
    fi
    screen="screen changes"
    [ "$before" = "$after" ] && screen="screen FROZEN"
    printf 'soak: %02d:%02d %s, cpu %s%%, rss %s MiB%s\n' $((elapsed / 60)) $((elapsed % 60)) "$screen" "$pct" \
      "$(mib "$rss")" "${growth:+ (${growth}% over 2:00)}"
    [ "$before" = "$after" ] && finish 1 "the screen stopped changing"
    if [ -n "$growth" ] && awk -v g="$growth" 'BEGIN { exit !(g > 10) }'; then
      finish 1 "resident memory grew by ${growth}% over its level at 2:00"
    fi
  done

  # The tray's quit ends the program with code 0.
  quit_through_tray "$root/build/windows/vorix_tray_command.exe" 30 ||
    finish 1 "the tray's quit did not end the program"
  wait "$pid"
  code=$?
  pid=
  [ "$code" -eq 0 ] || finish 1 "the program exited with code $code after the tray's quit"
  wine_server_stop
  avg=$(awk -v c="$cpu_total" -v hz="$hz" -v s=$((last_time - start)) 'BEGIN { printf("%.1f", s > 0 ? c / hz / s * 100 : 0) }')
  echo "soak: passed $minutes min: cpu $avg% on average; rss $(mib "$first_rss") MiB at the first frame," \
    "$(mib "${baseline:-0}") MiB at 2:00, $(mib "$rss") MiB at the end (largest growth over 2:00: $peak_growth%)"
  exit 0
fi

# ------------------------------------------------------------------ set-up
minutes=${1:-10}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: $0 [minutes]" >&2
  exit 2
fi
if [ "${VORIX_SOAK_NO_BUILD:-0}" != 1 ]; then
  "$root/scripts/build.sh" >/dev/null || exit 1
fi
source "$root/scripts/wine-env.sh"
wine_prefix_ready
source "$root/scripts/run-dir.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_dir=$work prepare_run_dir
xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" bash "$root/scripts/soak.sh" --inside "$minutes" "$work"
