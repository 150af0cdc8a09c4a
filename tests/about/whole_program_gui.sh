#!/bin/bash
# Drives the built program under its own X server with real input events:
# Ctrl+H from the focus the program starts with, the About picture (keys
# open nothing, a double click opens once), About by button, Ctrl+E from
# Combo1's text field after typing, and the farewell box; saves screenshots
# of every window on the way.
set -u
exe=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/../gui/xvfb_session.sh"
work=$(mktemp -d)
trap 'kill "$app" 2>/dev/null; stop_xvfb; rm -rf "$work"' EXIT
start_xvfb || exit 1

fail() { echo "FAIL: $*"; exit 1; }

# A browser that only writes down what it was asked to open.
cat >"$work/browser" <<'SH'
#!/bin/sh
printf '%s\n' "$@" >>"$(dirname "$0")/opened"
SH
chmod +x "$work/browser"
unset XDG_CURRENT_DESKTOP
export BROWSER="$work/browser"

"$exe" >"$work/program.log" 2>&1 &
app=$!
main=$(wait_window "Olmervane الكاملة") || fail "no main window"
sleep 1
import -window "$main" "$out/whole_main_window.png"

# Clicks at a point given in twips of a window's client area.
click_twips() {
  local window=$1 x=$2 y=$3 client_height=$4
  local height menu
  height=$(xdotool getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
  menu=$((height - client_height * 96 / 1440))
  xdotool mousemove --window "$window" $((x * 96 / 1440)) $((y * 96 / 1440 + menu)) click 1
}
count_windows() { find_windows "$1" | wc -l; }

# Ctrl+H with the focus where the program starts it: Combo1's text field.
xdotool windowfocus --sync "$main"
xdotool key ctrl+h
about=$(wait_window "حول البرنامج") || fail "Ctrl+H did not open About"
sleep 1
import -window "$about" "$out/about_window.png"

# The picture holds the focus in the About window; keys open nothing.
xdotool windowfocus --sync "$about"
xdotool key Return space KP_Enter
sleep 1
[ ! -s "$work/opened" ] || fail "a key on the picture opened '$(cat "$work/opened")'"

# A double click on the picture opens the official site once.
xdotool mousemove --window "$about" $(((120 + 787) * 96 / 1440)) $(((120 + 1147) * 96 / 1440))
xdotool click --repeat 2 --delay 100 1
for _ in $(seq 50); do [ -s "$work/opened" ] && break; sleep 0.1; done
sleep 1
[ "$(cat "$work/opened" 2>/dev/null)" = "http://www.example.org/" ] ||
  fail "the double click opened '$(cat "$work/opened" 2>/dev/null)'"
[ "$(count_windows "حول البرنامج")" -eq 1 ] || fail "the About window went away"

# "نبذة": Frame2 at 120,3120 and Command5 at 3720,240 within it, 735 x 375.
# It shows the same window, not a second one.
click_twips "$main" $((120 + 3720 + 367)) $((3120 + 240 + 187)) 3975
sleep 0.5
[ "$(count_windows "حول البرنامج")" -eq 1 ] || fail "a second About window"

# Type into Combo1's text field (480,1080 in Frame1, 3735 x 315), then Ctrl+E there.
click_twips "$main" $((120 + 480 + 1867)) $((1080 + 157)) 3975
xdotool type --delay 50 "abc"

# Ctrl+E from the text field: the farewell box, and the end once it is dismissed.
xdotool windowfocus --sync "$main"
xdotool key ctrl+e
box=$(wait_window "مكتبة Vostrane للمعلومات الدينية") || fail "no farewell box"
sleep 0.5
import -window "$box" "$out/farewell_box.png"
kill -0 "$app" 2>/dev/null || fail "the program ended before the box was dismissed"
xdotool windowfocus --sync "$box"
xdotool key Return
for _ in $(seq 50); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "the program did not end"
wait "$app"
code=$?
[ "$code" -eq 0 ] || fail "the program ended with $code"
grep -q "Run-time error" "$work/program.log" && fail "$(cat "$work/program.log")"
echo "PASS: saved $out/whole_main_window.png, about_window.png, farewell_box.png"
