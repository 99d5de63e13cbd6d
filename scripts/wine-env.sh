# Sourced by the scripts that run Windows programs: a private Wine prefix under build/windows.
root=${root:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
export WINEPREFIX="$root/build/windows/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_prefix_ready() {
  if [ ! -f "$WINEPREFIX/.vorix-ready" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    rm -rf "$WINEPREFIX"
    "$WINE" wineboot --init >/dev/null 2>&1 || true
    "$WINESERVER" -w
    # A crashing test must exit non-zero every time: no crash debugger that may report success.
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /t REG_SZ \
      /d 'C:\windows\system32\vorix-no-debugger.exe' /f >/dev/null 2>&1
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Auto /t REG_SZ /d 1 /f \
      >/dev/null 2>&1
    "$WINESERVER" -w
    touch "$WINEPREFIX/.vorix-ready"
  fi
  wine_fonts_ready
}

# Japanese and Latin system fonts, as a Windows desktop has them. Noto Sans CJK also stands in
# for Meiryo, one of the Japanese fonts the program reads by its fixed path, and DejaVu Sans for
# Segoe UI Emoji.
wine_fonts_ready() {
  local fonts="$WINEPREFIX/drive_c/windows/Fonts"
  mkdir -p "$fonts"
  local f
  for f in /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc \
           /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf; do
    [ -f "$f" ] && ln -sfn "$f" "$fonts/$(basename "$f")"
  done
  local cjk=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
  [ -f "$cjk" ] && ln -sfn "$cjk" "$fonts/meiryo.ttc"
  # DejaVu Sans stands in for Segoe UI Emoji, the symbol fallback (arrows, shapes, warning signs).
  local sym=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  [ -f "$sym" ] && ln -sfn "$sym" "$fonts/seguiemj.ttf"
  return 0
}

# The renderer a person sees here. Debian 12's lavapipe (mesa-vulkan-drivers 22.3) draws nothing
# textured through Direct3D 12 under Wine: the screen stays one black colour. So by default
# d3d12.dll is switched off and the program falls back to its Vulkan back end, which that
# lavapipe draws correctly. VORIX_D3D12=1 keeps Direct3D 12 and selects, for this run only, the
# newer lavapipe of the backports suite, downloaded once with apt-get into
# build/deps/mesa-backports (not installed). run.sh, screenshot.sh and soak.sh all choose here.
wine_renderer_ready() {
  if [ "${VORIX_D3D12:-0}" = 1 ]; then
    VK_ICD_FILENAMES=$(wine_backports_lavapipe) || return 1
    export VK_ICD_FILENAMES
    export VKD3D_CONFIG=virtual_heaps
    wine_renderer="Direct3D 12 on the backports lavapipe ($VK_ICD_FILENAMES)"
  else
    case ";$WINEDLLOVERRIDES;" in
      *";d3d12=;"*) ;;
      *) export WINEDLLOVERRIDES="d3d12=;$WINEDLLOVERRIDES" ;;
    esac
    wine_renderer="Vulkan on the system lavapipe"
  fi
}

# The backports lavapipe, unpacked beside the build; prints its ICD file. The package's ICD file
# names the library by bare name; the copy written here names it by absolute path.
wine_backports_lavapipe() {
  local deps="$root/build/deps/mesa-backports"
  local icd="$deps/lvp_icd.json"
  if [ ! -f "$icd" ]; then
    echo "wine: fetching the backports lavapipe (mesa-vulkan-drivers) into $deps" >&2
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
    apt-get "${opts[@]}" update -qq >&2 || return 1
    (cd "$deps" && apt-get "${opts[@]}" download -qq "mesa-vulkan-drivers/$codename-backports" >/dev/null 2>&1) || return 1
    dpkg -x "$deps"/mesa-vulkan-drivers_*.deb "$deps/root" || return 1
    local lib
    lib=$(find "$deps/root" -name libvulkan_lvp.so | head -n 1)
    [ -n "$lib" ] || { echo "wine: libvulkan_lvp.so not found in the package" >&2; return 1; }
    sed "s|\"library_path\": *\"[^\"]*\"|\"library_path\": \"$lib\"|" \
      "$deps/root/usr/share/vulkan/icd.d/lvp_icd.json" > "$icd"
  fi
  echo "$icd"
}

wine_server_start() { "$WINESERVER" -p; }
wine_server_stop() { "$WINESERVER" -k 2>/dev/null || true; }

# For a test that needs a screen size of its own, or ends the Windows session (which ends every
# program of its prefix): runs the calling script again on a virtual display of its own, with a
# Wine prefix of its own beside the shared one (made once and kept) and that prefix's server
# started. Call it first with the script's path and arguments; it returns only in the run on the
# own display, which ends the server with wine_server_stop.
wine_own_screen() {  # size (WxH), prefix folder, script, arguments...
  local size=$1 prefix=$2; shift 2
  if [ "${VORIX_OWN_SCREEN:-}" != "$size" ]; then
    VORIX_OWN_SCREEN=$size exec xvfb-run -a -s "-screen 0 ${size}x24 -nolisten tcp" bash "$@"
  fi
  export WINEPREFIX=$prefix
  wine_prefix_ready >/dev/null
  wine_server_start
  "$WINE" cmd /c exit 0 >/dev/null 2>&1 || true
}
