#!/usr/bin/env bash
# The window under a real window manager: Xvfb with openbox, each started
# here and stopped by its process id. The window is of a fixed size with a
# minimise button and no maximise button: the window manager must offer
# neither maximising nor resizing, must offer minimising, moving and closing,
# and must leave the window's size alone when asked to maximise it.
#
# Openbox draws the title bar's buttons from its own layout and shows a
# button whose action a window does not allow as disabled, unless its
# theme's hideDisabled option is on; what the window controls are the hints,
# and those are what this checks, through the actions the window manager
# allows.
#
# Usage: window_manager.sh LINKLOOM
set -euo pipefail
linkloom=$1
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "window_manager.sh: $*" >&2
  exit 1
}
# Prints the first line xprop -spy ARGS gives, its first value or a change,
# that matches PATTERN; fails when none does within a minute.
await() {
  local pattern=$1 line
  shift
  coproc spy { exec timeout 60 xprop -spy "$@" 2>&1; }
  local out=${spy[0]} pid=$spy_PID status=1
  while IFS= read -r line <&"$out"; do
    if [[ $line =~ $pattern ]]; then
      printf '%s\n' "$line"
      status=0
      break
    fi
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  return $status
}

# Xvfb writes the display number it chose to the descriptor once it is ready.
exec {ready}<> <(:)
Xvfb -displayfd "$ready" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 60 -u "$ready" display || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"

openbox --config-file /etc/xdg/openbox/rc.xml >"$work/openbox.log" 2>&1 &
pids+=($!)
# A window manager that follows the extended hints names itself on the root
# (a property that may not even have a name before it starts: all are spied on).
await '^_NET_SUPPORTING_WM_CHECK.*window id' -root >/dev/null ||
  fail "openbox did not start: $(cat "$work/openbox.log")"

HOME="$work" XDG_CONFIG_HOME="$work/config" "$linkloom" >"$work/linkloom.log" 2>&1 &
pids+=($!)
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Linkloom$' | head -n 1) ||
  fail "the window did not show: $(cat "$work/linkloom.log")"

actions=$(await ACTION -id "$window" _NET_WM_ALLOWED_ACTIONS) ||
  fail "openbox did not manage the window"
for allowed in MINIMIZE CLOSE MOVE; do
  [[ $actions == *"_NET_WM_ACTION_$allowed"* ]] || fail "no $allowed in: $actions"
done
for refused in MAXIMIZE_HORZ MAXIMIZE_VERT RESIZE; do
  [[ $actions != *"_NET_WM_ACTION_$refused"* ]] || fail "$refused in: $actions"
done

size() { xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p'; }
before=$(size)
# Asks to maximise, then to keep the window above; requests are handled in
# order, so once it is above, the maximising has been dealt with.
wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz
wmctrl -i -r "$window" -b add,above
await _NET_WM_STATE_ABOVE -id "$window" _NET_WM_STATE >/dev/null ||
  fail "openbox did not take the request to keep the window above"
state=$(xprop -id "$window" _NET_WM_STATE)
[[ $state != *MAXIMIZED* ]] || fail "the window was maximised: $state"
[[ $(size) == "$before" ]] || fail "the window's size changed from $before to $(size)"
echo "window_manager.sh: $actions; size $before kept"
