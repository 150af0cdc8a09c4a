#!/bin/bash
# Every way the program ends, on a desktop with a window manager: the close
# box of the main window alone, and with the About window up; Ctrl+E from
# the focus the program starts with; Exit through the farewell box, SIGTERM
# and the display going away while a recording plays; SIGINT and SIGHUP.
# Each end leaves no process and no copy of the stream in the cache
# directory. Also the hints that offer no maximise box.
set -u
exe=$1
clip_server=$2
. "$(dirname "$0")/xvfb_session.sh"
work=$(mktemp -d)
app=
trap 'kill "$app" "$server" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb || exit 1
start_openbox || exit 1
start_sound_server || exit 1

fail() {
  echo "FAIL: $*"
  [ -f "$work/program.log" ] && cat "$work/program.log"
  exit 1
}

"$clip_server" >"$work/proxy" &
server=$!
for _ in $(seq 100); do [ -s "$work/proxy" ] && break; sleep 0.1; done
[ -s "$work/proxy" ] || fail "the clip server did not start"
export http_proxy=$(cat "$work/proxy")
unset no_proxy NO_PROXY XDG_CURRENT_DESKTOP
export XDG_CACHE_HOME=$work/cache

main_title="Olmervane الكاملة"
about_title="حول البرنامج"
farewell_title="مكتبة Vostrane للمعلومات الدينية"
start_program() {
  "$exe" >"$work/program.log" 2>&1 &
  app=$!
  main=$(wait_window "$main_title") || fail "no main window"
}
# Waits for the program to end and checks its exit code.
expect_end() {
  local want=$1 what=$2 code
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$app" 2>/dev/null && fail "$what: the program is still running"
  wait "$app"
  code=$?
  app=
  [ "$code" -eq "$want" ] || fail "$what: exit code $code, not $want"
  if grep -q "Run-time error" "$work/program.log"; then fail "$what: a run-time error"; fi
  return 0
}
# Clicks at a point given in twips of the main window's client area.
click_main_twips() {
  local height menu
  height=$(xdotool getwindowgeometry --shell "$main" | sed -n 's/^HEIGHT=//p')
  menu=$((height - 3975 * 96 / 1440))
  xdotool mousemove --window "$main" $(($1 * 96 / 1440)) $(($2 * 96 / 1440 + menu)) click 1
}
# The copies of streams that GStreamer keeps in the cache directory.
copies() { find "$XDG_CACHE_HOME" -maxdepth 1 -type f -name 'olmervane-*' 2>/dev/null; }
# Chooses the first recording with the keyboard, plays it and waits until
# its copy is in the cache.
play_first() {
  xdotool windowactivate --sync "$main"
  xdotool key Down
  click_main_twips $((120 + 2880 + 487)) $((1560 + 187))  # Command1 in Frame1
  for _ in $(seq 150); do [ -n "$(copies)" ] && return 0; sleep 0.1; done
  fail "no stream copy appeared in the cache"
}
no_maximise() {
  local hints
  hints=$(xprop -id "$1" _MOTIF_WM_HINTS | sed 's/.*= //; s/,//g')
  read -r flags functions decorations _ <<<"$hints"
  [ $((flags & 3)) -eq 3 ] || fail "$2: no function and decoration hints ($hints)"
  [ $((functions & 0x11)) -eq 0 ] || fail "$2: the hints allow maximising ($hints)"
  [ $((decorations & 0x41)) -eq 0 ] || fail "$2: the hints ask for a maximise box ($hints)"
  [ $((functions & 0x2e)) -eq $((0x2e)) ] || fail "$2: resize, move, minimise or close missing"
}
# openbox offers maximising any resizable window whatever the hints say;
# a double click on the title bar asks for it, and the window stays as it is.
stays_unmaximised() {
  local before after x y width top
  before=$(xwininfo -id "$1" | grep -E 'Absolute|Width|Height')
  x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$before")
  y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$before")
  width=$(sed -n 's/.*Width: *//p' <<<"$before")
  top=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //' | cut -d, -f3 | tr -d ' ')
  xdotool mousemove $((x + width / 2)) $((y - top / 2)) click --repeat 2 --delay 80 1
  sleep 1
  # The window manager maximises first; the window takes it back.
  for _ in $(seq 50); do
    after=$(xwininfo -id "$1" | grep -E 'Absolute|Width|Height')
    [ "$before" = "$after" ] && ! xprop -id "$1" _NET_WM_STATE | grep -q MAXIMIZED && return 0
    sleep 0.1
  done
  fail "$2 stays maximised: $after"
}

# The close box of the main window alone ends the program.
start_program
no_maximise "$main" "main window"
stays_unmaximised "$main" "main window"
xdotool windowactivate --sync "$main" key alt+F4
expect_end 0 "close box"

# With the About window up, the program lives on until that one is closed too.
start_program
xdotool windowactivate --sync "$main" key ctrl+h
about=$(wait_window "$about_title") || fail "About did not open"
no_maximise "$about" "About window"
stays_unmaximised "$about" "About window"
xdotool windowactivate --sync "$main" key alt+F4
for _ in $(seq 100); do [ -z "$(find_windows "$main_title")" ] && break; sleep 0.1; done
[ -z "$(find_windows "$main_title")" ] || fail "the main window is still there"
sleep 0.5
kill -0 "$app" 2>/dev/null || fail "closing the main window ended the program with About up"
xdotool windowactivate --sync "$about" key alt+F4
expect_end 0 "close box of the About window"

# Ctrl+E with the focus where the program starts it, in Combo1's text field.
start_program
xdotool windowactivate --sync "$main" key ctrl+e
box=$(wait_window "$farewell_title") || fail "Ctrl+E at start-up showed no farewell box"
xdotool windowactivate --sync "$box" key Return
expect_end 0 "Ctrl+E at start-up"

# Exit through the farewell box while a recording plays.
start_program
play_first
playing=$(copies)
xdotool windowactivate --sync "$main" key ctrl+e
box=$(wait_window "$farewell_title") || fail "no farewell box"
xdotool windowactivate --sync "$box" key Return
expect_end 0 "Exit"
[ -z "$(copies)" ] || fail "Exit left $(copies) (the copy was $playing)"

# SIGTERM while a recording plays.
start_program
play_first
kill -TERM "$app"
expect_end 143 "SIGTERM"
[ -z "$(copies)" ] || fail "SIGTERM left $(copies)"

# SIGINT (Ctrl+C in a terminal) and SIGHUP (logout) end it the same way.
for signal in INT:130 HUP:129; do
  start_program
  kill -"${signal%:*}" "$app"
  expect_end "${signal#*:}" "SIG${signal%:*}"
done

# The X display going away while a recording plays (last: it ends the display).
start_program
play_first
kill "$XVFB_PID"
expect_end 1 "display gone"
[ -z "$(copies)" ] || fail "losing the display left $(copies)"

echo "PASS: close box, close box with About, Ctrl+E at start-up; Exit, SIGTERM and display loss while playing;" \
  "SIGINT, SIGHUP"
