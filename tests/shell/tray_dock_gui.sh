#!/bin/bash
# Starts the program on its own X server with a notification area and
# checks that its icon docks there and that it says nothing bad meanwhile.
set -u
exe=$1
here=$(dirname "$0")
. "$here/../gui/xvfb_session.sh"
. "$here/tray_session.sh"
trap 'kill "$app" 2>/dev/null; wait "$app" 2>/dev/null; stop_tray; stop_xvfb; rm -f "$log"' EXIT
log=$(mktemp)
start_xvfb || exit 1
start_tray || exit 1

"$exe" >"$log" 2>&1 &
app=$!
wait_window "Olmervane الكاملة" >/dev/null || { cat "$log"; exit 1; }
# Docked: a window of the program's lies inside trayer's panel, which the
# tray host reparents it into and widens for it.
docked_inside_panel() {
  local X Y WIDTH HEIGHT SCREEN WINDOW px py pw ph id
  eval "$(xdotool getwindowgeometry --shell "$TRAY_PANEL")"
  px=$X py=$Y pw=$WIDTH ph=$HEIGHT
  for id in $(xdotool search --classname '^olmervane$' 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$X" -ge "$px" ] && [ "$Y" -ge "$py" ] && [ $((X + WIDTH)) -le $((px + pw)) ] &&
       [ $((Y + HEIGHT)) -le $((py + ph)) ] && [ "$WIDTH" -gt 1 ]; then
      return 0
    fi
  done
  return 1
}
docked=
for _ in $(seq 100); do
  docked_inside_panel && { docked=yes; break; }
  sleep 0.1
done
[ -n "$docked" ] || { echo "no icon in the notification area"; cat "$log"; exit 1; }
kill -0 "$app" || { echo "the program died"; cat "$log"; exit 1; }
if grep -Ei 'run-time error|QSystemTrayIcon|xdg-open' "$log"; then
  echo "the program complained"
  exit 1
fi
echo "icon docked in the notification area"
