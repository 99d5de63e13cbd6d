#!/usr/bin/env bash
# What the HUD costs to run under Wine, against the window demo drawn at the same size.
#
#   scripts/cost.sh [seconds]      (default 30: the measured period of each program)
#
# On a virtual display of its own (VORIX_SCREEN, default 1920x1080), drawing through the
# renderer scripts/wine-env.sh chooses, it runs one program after the other under the same
# conditions: the HUD (vorix_system_monitor.exe from a scratch folder whose config.toml pings only
# 127.0.0.1), then vorix_window_demo.exe --size at the screen's size. Each runs 10 seconds past
# its first frame before its CPU time is measured over the period; its resident memory is read at
# the end. Both repaint ten times a second.
#
# Threads are told apart by their Linux names in /proc/<pid>/task/*/stat. Wine runs every
# Windows thread as a thread of the program's one Linux process and gives it the name the program
# sets with SetThreadDescription (util::name_this_thread), cut to 15 bytes; a thread left unnamed
# keeps the executable's name. So:
#   UI         the process's first thread (thread id = process id): the program's main thread,
#              which builds and presents the frames
#   collector  "sensor_collector"
#   own        the program's other threads, all named: "tray_message_worker", "smart_probe"
#   helpers    unnamed threads: Wine's and Mesa's own, chiefly lavapipe's queue thread, which
#              runs the vertex stage of each frame; Mesa's named queues ("<exe>:disk$0") too
#   rasteriser lavapipe's rasteriser threads, named "llvmpipe-N" by Mesa
#
# The last line sums it up: the HUD's CPU over the demo's, the HUD's threads in those groups,
# the resident-memory ratio and the seconds from the HUD's first log line to its first frame.
# VORIX_NO_BUILD=1 skips installing and building.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
settle=10

# ------------------------------------------------------------------ on the virtual display
if [ "${1:-}" = "--inside" ]; then
  seconds=$2
  work=$3
  size=$4
  source "$root/scripts/wine-env.sh"
  source "$root/scripts/program-watch.sh"
  wine_renderer_ready || { echo "cost: no renderer"; exit 1; }
  echo "cost: $wine_renderer, screen $size, ${seconds} s each"
  wine_server_start
  cd "$work"
  hz=$(getconf CLK_TCK)
  pid=
  trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; wine_server_stop' EXIT

  now() { date +%s.%N; }
  # One line per thread: id, CPU ticks (user + system), name. The name sits in parentheses and
  # may hold spaces; the fields after it are counted from its closing parenthesis.
  threads() {
    local f line tid name rest
    for f in /proc/"$pid"/task/*/stat; do
      line=$(cat "$f" 2>/dev/null) || continue
      tid=${line%% *}
      name=${line#*(}; name=${name%)*}
      rest=${line##*) }
      # shellcheck disable=SC2086
      set -- $rest  # $1 is field 3 (state): utime is field 14, stime field 15
      printf '%s %s %s\n' "$tid" $((${12} + ${13})) "$name"
    done
  }

  # Measures the running program $pid over the period: sets cpu, rss and the per-thread table
  # (percent of a core, id, name; busiest first) in $1.table.
  measure() {
    local label=$1 t0 t1 c0 c1
    sleep "$settle"
    threads > "$label.before"
    c0=$(program_cpu_ticks); t0=$(now)
    sleep "$seconds"
    threads > "$label.after"
    c1=$(program_cpu_ticks); t1=$(now)
    rss=$(program_rss_kb)
    program_alive || { echo "cost: $label ended during the measurement"; tail -n 20 "$label.log"; exit 1; }
    cpu=$(awk -v d=$((c1 - c0)) -v t="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" -v hz="$hz" \
      'BEGIN { printf("%.2f", d / hz / t * 100) }')
    awk -v hz="$hz" -v t0="$t0" -v t1="$t1" '
      NR == FNR { before[$1] = $2; next }
      { name = $0; sub(/^[^ ]+ [^ ]+ /, "", name)
        printf("%.2f %s %s\n", ($2 - before[$1]) / hz / (t1 - t0) * 100, $1, name) }' \
      "$label.before" "$label.after" | sort -rn > "$label.table"
    echo "cost: $label: cpu $cpu % of a core, rss $(mib "$rss") MiB; busiest threads:"
    awk -v pid="$pid" '$1 > 0 { printf("cost:   %6.2f %%  %s%s\n", $1, substr($0, index($0, $3)),
                                       $2 == pid ? " (main thread)" : "") }' "$label.table" | head -n 12
  }
  # Percent of a core of the threads in a table that match: main, a name prefix, or a pattern.
  share() {  # table, awk condition over tid ($2), name ($3) and pid
    awk -v pid="$pid" "$2 { s += \$1 } END { printf(\"%.2f\", s) }" "$1"
  }

  # Starts a program (label, the log line that says it draws, its command line), waits for that
  # line and measures it.
  run_and_measure() {
    local label=$1 ready=$2
    shift 2
    "$WINE" "$@" >"$label.log" 2>&1 &
    pid=$!
    wait_for_line "$label.log" "$ready" 120 || {
      echo "cost: $label did not reach its first frame"; tail -n 20 "$label.log"; exit 1; }
    measure "$label"
  }

  # The HUD.
  run_and_measure hud "Successfully acquired native HWND" ./vorix_system_monitor.exe
  hud_cpu=$cpu hud_rss=$rss
  hud_ui=$(share hud.table '$2 == pid')
  hud_collector=$(share hud.table '$3 ~ /^sensor_collect/')
  hud_own=$(share hud.table '$3 ~ /^(tray_message_wo|smart_probe)$/')
  hud_raster=$(share hud.table '$3 ~ /^llvmpipe-/')
  # Helpers: the rest of the process, threads that ended during the period included.
  hud_helpers=$(awk -v a="$hud_cpu" -v b="$hud_ui" -v c="$hud_collector" -v d="$hud_own" -v e="$hud_raster" \
    'BEGIN { r = a - b - c - d - e; printf("%.2f", r > 0 ? r : 0) }')
  # Log lines start with their UTC time; Wine's own messages in between do not.
  stamp() { date -d "$(awk '{ print $1; exit }' <<<"$1")" +%s.%N; }
  first_frame=$(awk -v a="$(stamp "$(grep -E -m 1 '^[0-9]{4}-[0-9]{2}-[0-9]{2}T' hud.log)")" \
    -v b="$(stamp "$(grep -F -m 1 "Successfully acquired native HWND" hud.log)")" 'BEGIN { printf("%.2f", b - a) }')
  quit_through_tray "$work/vorix_tray_command.exe" 10 || kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=

  # The demo, at the screen's size.
  run_and_measure demo "Renderer started" ./vorix_window_demo.exe --backend vulkan --size "$size"
  demo_cpu=$cpu demo_rss=$rss
  demo_ui=$(share demo.table '$2 == pid')
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  pid=

  awk -v hc="$hud_cpu" -v dc="$demo_cpu" -v ui="$hud_ui" -v dui="$demo_ui" -v col="$hud_collector" \
      -v own="$hud_own" -v hel="$hud_helpers" -v ras="$hud_raster" -v hr="$hud_rss" -v dr="$demo_rss" \
      -v ff="$first_frame" 'BEGIN {
    printf("cost: cpu HUD/demo %.2f (%.1f %% / %.1f %% of a core); HUD threads: UI %.2f %% (demo UI %.2f %%), "\
           "collector %.2f %%, own %.2f %%, helpers %.2f %%, rasteriser %.1f %%; rss HUD/demo %.2f "\
           "(%.0f / %.0f MiB); first frame %.2f s\n", hc / dc, hc, dc, ui, dui, col, own, hel, ras, hr / dr,
           hr / 1024, dr / 1024, ff) }'
  exit 0
fi

# ------------------------------------------------------------------ set-up
seconds=${1:-30}
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: $0 [seconds]" >&2
  exit 2
fi
size=${VORIX_SCREEN:-1920x1080}
if [ "${VORIX_NO_BUILD:-0}" != 1 ]; then
  "$root/scripts/build.sh" >/dev/null || exit 1
fi
source "$root/scripts/wine-env.sh"
wine_prefix_ready
source "$root/scripts/run-dir.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
run_dir=$work prepare_run_dir
cp "$root/build/windows/vorix_window_demo.exe" "$root/build/windows/vorix_tray_command.exe" "$work/"
xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" bash "$root/scripts/cost.sh" --inside "$seconds" "$work" "$size"
