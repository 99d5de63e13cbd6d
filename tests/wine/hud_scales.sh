#!/usr/bin/env bash
# The HUD scales with the display: at 150 % (LogPixels 144) on a 2880 x 1620 screen the picture,
# scaled down to 1920 x 1080, is the HUD of a 1920 x 1080 screen at 96 DPI (same layout, same
# panels), and the fonts are baked once, for 150 %. On a 1920 x 1080 screen at 125 and 150 % the
# wide layout fits only below the monitor's scale: the HUD is drawn at 111 DPI, so its picture,
# scaled down, is the HUD of a 1661 x 934 screen at 96 DPI (all three columns whole), larger than
# the 96-DPI HUD of the same screen, and the fonts are baked once, for that scale. Small grey
# copies of the pictures are compared: the clock, the readings and the graphs differ between
# runs, a layout does not.
#
# A Wine session takes its screen from the display its server started on, and the test run keeps
# one server alive on its own display: so this test has a prefix of its own, whose server ends
# between the two screens.
set -uo pipefail
build=$(cd "$1" && pwd)
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/scripts/wine-env.sh"
source "$root/scripts/program-watch.sh"
make_scratch_folder wine_server_stop
export WINEPREFIX="$work/prefix"
wine_prefix_ready >/dev/null
wine_renderer_ready >/dev/null || { echo "FAILED: no renderer"; exit 1; }
VORIX_RUN_DIR="$work/run" source "$root/scripts/run-dir.sh"
prepare_run_dir

set_dpi() {  # dpi
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINESERVER" -w
}

fail() {
  echo "FAILED: $1"
  [ -f "$work/$2.log" ] && { echo "--- program output ($2)"; tail -n 30 "$work/$2.log"; }
  exit 1
}

# Runs the HUD full screen on a virtual screen of the size given and saves a picture once its
# first frame is some seconds old.
shoot() {  # name, screen size
  export program="$run_dir/vorix_system_monitor.exe" out="$work/$1.png" log="$work/$1.log" WINE
  xvfb-run -a -s "-screen 0 ${2}x24 -nolisten tcp" bash -c '
    source "'"$root"'/scripts/program-watch.sh"
    cd "$(dirname "$program")"
    "$WINE" "$program" >"$log" 2>&1 &
    pid=$!
    wait_for_line "$log" "Successfully acquired native HWND" 90 || { kill "$pid" 2>/dev/null; exit 1; }
    sleep 5
    import -window root "$out" || { kill "$pid" 2>/dev/null; exit 1; }
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 0
  ' || fail "no picture of the HUD on $2" "$1"
  "$WINESERVER" -k 2>/dev/null
  "$WINESERVER" -w
}

# Every bake logs one line with its scale, the start-up bake included: exactly one, for `scale`.
baked_once_for() {  # name, scale
  local lines
  lines=$(grep -c "Fonts baked for display scale" "$work/$1.log")
  [ "$lines" = 1 ] || fail "the fonts were baked $lines times" "$1"
  grep -qF "Fonts baked for display scale $2" "$work/$1.log" || fail "the fonts were not baked for $2" "$1"
}

# 1/20 of 1920 x 1080 in grey: panels and columns show, texts and digits blur away.
small() { convert "$1" -resize 1920x1080! -colorspace Gray -resize 96x54! "$2"; }
difference() {  # picture, picture
  small "$work/$1.png" "$work/a.png"
  small "$work/$2.png" "$work/b.png"
  compare -metric RMSE "$work/a.png" "$work/b.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'
}
# Measured: about 0.013 for the same HUD in two runs, 0.068 for 2880 x 1620 drawn at 100 %.
limit=0.035
looks_like() {  # picture, reference, what
  local d
  d=$(difference "$1" "$2")
  [ -n "$d" ] || fail "the pictures could not be compared" "$1"
  echo "grey difference of $1 and $2: $d (at most $limit)"
  awk -v d="$d" -v l="$limit" 'BEGIN { exit !(d <= l) }' || fail "$3 (difference $d)" "$1"
}

set_dpi 96
shoot at96 1920x1080
baked_once_for at96 1.00
shoot fit96 1661x934
set_dpi 144
shoot at144 2880x1620
grep -q "DPI=144" "$work/at144.log" || fail "the monitor was not reported at 144 DPI" at144
baked_once_for at144 1.50
looks_like at144 at96 "at 150 % the HUD does not look like the 96-DPI HUD"
shoot fit144 1920x1080
baked_once_for fit144 1.16
looks_like fit144 fit96 "1920 x 1080 at 150 %: not the wide HUD drawn at 111 DPI"
set_dpi 120
shoot fit120 1920x1080
grep -q "DPI=120" "$work/fit120.log" || fail "the monitor was not reported at 120 DPI" fit120
baked_once_for fit120 1.16
looks_like fit120 fit96 "1920 x 1080 at 125 %: not the wide HUD drawn at 111 DPI"
# Drawn larger: not the 96-DPI HUD of the same screen.
larger=$(difference fit120 at96)
echo "grey difference of fit120 and at96: $larger (more than $limit)"
awk -v d="$larger" -v l="$limit" 'BEGIN { exit !(d > l) }' || fail "1920 x 1080 at 125 % is drawn as at 96 DPI" fit120
echo "hud_scales: all checks passed"
