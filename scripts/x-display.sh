# A real X display for programs that show windows: Xvfb on a free display
# number, with openbox managing its windows. Sourced by scripts/wine-ctest and
# scripts/windows-screenshots:
#
#   . scripts/x-display.sh
#   start_x_display     # exports DISPLAY once the window manager is up
#   ...
#   stop_x_display      # openbox, then Xvfb, each by its process id
#
# Both servers are children of the shell that sourced this file, so that it
# can wait for them to end. start_x_display fails, saying why, when Xvfb or
# openbox does not start; stop_x_display does nothing when neither runs.

x_display_xvfb_pid=""
x_display_openbox_pid=""
x_display_logs=""

x_display_fail() {
  echo "x-display: $*" >&2
  stop_x_display
  return 1
}

start_x_display() {
  x_display_logs=$(mktemp -d)
  # Xvfb chooses a free display number and writes it to the descriptor once
  # it accepts connections. This shell holds the pipe's write end too, so a
  # read would not see Xvfb end: it is read a second at a time while Xvfb
  # runs, for a minute at most.
  local ready display="" try
  exec {ready}<> <(:)
  Xvfb -displayfd "$ready" -screen 0 1280x1024x24 -nolisten tcp \
    </dev/null >"$x_display_logs/xvfb.log" 2>&1 &
  x_display_xvfb_pid=$!
  for try in $(seq 60); do
    if read -r -t 1 -u "$ready" display; then break; fi
    kill -0 "$x_display_xvfb_pid" 2>/dev/null || break
  done
  exec {ready}>&-
  if [ -z "$display" ]; then
    x_display_fail "Xvfb did not start: $(cat "$x_display_logs/xvfb.log")"
    return 1
  fi
  export DISPLAY=":$display"

  # Openbox's own configuration, not the user's.
  openbox --config-file /etc/xdg/openbox/rc.xml \
    </dev/null >"$x_display_logs/openbox.log" 2>&1 &
  x_display_openbox_pid=$!
  # A window manager that follows the extended hints names its check window
  # on the root once it manages the screen. Every root property is watched,
  # because that one's name may not exist before the window manager makes it;
  # the watch ends at the first change that names the window, or after a minute.
  local line up=false
  coproc x_display_spy { exec timeout 60 xprop -spy -root 2>&1; }
  local spy_out=${x_display_spy[0]} spy_pid=$x_display_spy_PID
  while IFS= read -r line <&"$spy_out"; do
    if [[ $line =~ ^_NET_SUPPORTING_WM_CHECK.*window\ id ]]; then
      up=true
      break
    fi
  done
  kill "$spy_pid" 2>/dev/null || true
  wait "$spy_pid" 2>/dev/null || true
  if ! $up; then
    x_display_fail "openbox did not start on $DISPLAY: $(cat "$x_display_logs/openbox.log")"
    return 1
  fi
}

stop_x_display() {
  local pid
  for pid in "$x_display_openbox_pid" "$x_display_xvfb_pid"; do
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  x_display_openbox_pid=""
  x_display_xvfb_pid=""
  [ -z "$x_display_logs" ] || rm -rf "$x_display_logs"
  x_display_logs=""
}
