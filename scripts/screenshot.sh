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
# Renderer: by default Direct3D 12 is switched off in Wine, so the program falls back to Vulkan,
# which Debian 12's lavapipe draws correctly. VORIX_D3D12=1 draws through Direct3D 12 instead:
# that needs the newer lavapipe of the backports suite, which is downloaded once with apt-get into
# build/deps/mesa-backports (not installed) and selected for this run only.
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

# The backports lavapipe, unpacked beside the build. Its ICD file names the library by bare name;
# the copy written here names it by absolute path.
backports_lavapipe() {
  local deps="$root/build/deps/mesa-backports"
  local icd="$deps/lvp_icd.json"
  if [ ! -f "$icd" ]; then
    echo "screenshot: fetching the backports lavapipe (mesa-vulkan-drivers) into $deps" >&2
    local codename apt_dir="$deps/apt"
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    rm -rf "$deps"
    mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/root"
    # The system's own archive entries, with the suite changed to <codename>-backports.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      awk -v c="$codename" 'BEGIN { RS = ""; ORS = "" }
        { n = split($0, lines, "\n"); keep = 0; text = ""
          for (i = 1; i <= n; i++) {
            if (lines[i] ~ /^Suites:/) {
              m = split(lines[i], words, /[ \t]+/)
              for (j = 2; j <= m; j++) if (words[j] == c) keep = 1
              lines[i] = "Suites: " c "-backports"
            }
            text = text lines[i] "\n"
          }
          if (keep) print text "\n" }' /etc/apt/sources.list.d/debian.sources > "$apt_dir/sources.list.d/backports.sources"
    else
      awk -v c="$codename" '$1 == "deb" && $3 == c { $3 = c "-backports"; print }' /etc/apt/sources.list \
        > "$apt_dir/sources.list.d/backports.list"
    fi
    local opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
                -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache")
    apt-get "${opts[@]}" update -qq
    (cd "$deps" && apt-get "${opts[@]}" download -qq "mesa-vulkan-drivers/$codename-backports" 2>/dev/null)
    dpkg -x "$deps"/mesa-vulkan-drivers_*.deb "$deps/root"
    local lib
    lib=$(find "$deps/root" -name libvulkan_lvp.so | head -n 1)
    [ -n "$lib" ] || { echo "screenshot: libvulkan_lvp.so not found in the package" >&2; return 1; }
    sed "s|\"library_path\": *\"[^\"]*\"|\"library_path\": \"$lib\"|" \
      "$deps/root/usr/share/vulkan/icd.d/lvp_icd.json" > "$icd"
  fi
  echo "$icd"
}

if [ "${VORIX_D3D12:-0}" = 1 ]; then
  VK_ICD_FILENAMES=$(backports_lavapipe)
  export VK_ICD_FILENAMES
  export VKD3D_CONFIG=virtual_heaps
  echo "screenshot: Direct3D 12 on the backports lavapipe ($VK_ICD_FILENAMES)"
else
  # Without d3d12.dll the program starts its Vulkan back end.
  export WINEDLLOVERRIDES="d3d12=;$WINEDLLOVERRIDES"
  echo "screenshot: Vulkan on the system lavapipe"
fi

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
