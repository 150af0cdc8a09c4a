# Sourced by the GUI tests: starts a private Xvfb and sets DISPLAY; the
# caller's EXIT trap calls stop_xvfb.
start_xvfb() {
  XVFB_DIR=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$XVFB_DIR/display" \
    >"$XVFB_DIR/xvfb.log" 2>&1 &
  XVFB_PID=$!
  for _ in $(seq 100); do
    [ -s "$XVFB_DIR/display" ] && break
    sleep 0.1
  done
  if [ ! -s "$XVFB_DIR/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$XVFB_DIR/xvfb.log" >&2
    return 1
  fi
  export DISPLAY=":$(head -n1 "$XVFB_DIR/display")"
  export QT_QPA_PLATFORM=xcb
}

stop_xvfb() {
  [ -n "${OPENBOX_PID:-}" ] && kill "$OPENBOX_PID" 2>/dev/null
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null
  wait "$XVFB_PID" 2>/dev/null
  rm -rf "$XVFB_DIR"
}

# The ids of the windows with exactly this title. The title is read from
# _NET_WM_NAME, which is UTF-8 whatever the locale; WM_NAME is in the
# program's locale encoding, and xdotool's own title match reads that one.
find_windows() {
  local id
  for id in $(xdotool search --name '' 2>/dev/null); do
    [ "$(LC_ALL=C.UTF-8 xprop -id "$id" -notype _NET_WM_NAME 2>/dev/null)" = "_NET_WM_NAME = \"$1\"" ] &&
      echo "$id"
  done
  return 0
}

# Waits for a window with exactly this title and prints its id.
wait_window() {
  local title=$1 id
  for _ in $(seq 100); do
    id=$(find_windows "$title" | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no window titled '$title'" >&2
  return 1
}

# Starts openbox on the private display and waits until it manages windows;
# stop_xvfb ends it with the server.
start_openbox() {
  openbox --sm-disable >"$XVFB_DIR/openbox.log" 2>&1 &
  OPENBOX_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.1
  done
  echo "openbox did not start:" >&2
  cat "$XVFB_DIR/openbox.log" >&2
  return 1
}
