# Readies the Wine prefix $WINEPREFIX for Linkloom's runs under Wine. Sourced
# by scripts/wine-ctest and scripts/windows-screenshots:
#
#   . scripts/wine-prefix.sh
#   start_wine_prefix   # makes the prefix at the first run, starts its server
#   ...
#   stop_wine_prefix    # stops the prefix's server and waits for it to end
#
# One persistent wineserver serves every program of the run (each would
# otherwise start its own, at seconds each), warmed up first. Wine's display
# driver is bound to the server: the explorer.exe that Wine starts for the
# prefix loads the X11 driver for the DISPLAY of the server's first program,
# so DISPLAY is set before start_wine_prefix and left alone until
# stop_wine_prefix.

# Wine's UI fonts hold no Chinese, Japanese or Korean letters: each falls
# back to WenQuanYi Micro Hei (fonts-wqy-microhei), which Wine finds by its
# file name in the system's font folders.
# MS Sans Serif, which the About panel's bold name is drawn in, is left
# out: under Wine a linked font loses its bold.
wine_linked_fonts=("Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Segoe UI"
  "Microsoft Sans Serif")
wine_fallback_font="wqy-microhei.ttc,WenQuanYi Micro Hei"

start_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  wineserver -p </dev/null >/dev/null 2>&1
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # A crash ends the program instead of opening a dialog that would wait
  # for someone.
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >/dev/null 2>&1
  local font
  for font in "${wine_linked_fonts[@]}"; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v "$font" /t REG_MULTI_SZ /d "$wine_fallback_font" /f </dev/null >/dev/null 2>&1
  done
}

stop_wine_prefix() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
