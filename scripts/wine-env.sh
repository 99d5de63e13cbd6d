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

wine_server_start() { "$WINESERVER" -p; }
wine_server_stop() { "$WINESERVER" -k 2>/dev/null || true; }
