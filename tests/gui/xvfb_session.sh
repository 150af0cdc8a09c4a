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
  if [ -n "${SOUND_PID:-}" ]; then
    kill "$SOUND_PID" 2>/dev/null
    wait "$SOUND_PID" 2>/dev/null
    rm -rf "$SOUND_DIR"
  fi
  [ -n "${OPENBOX_PID:-}" ] && kill "$OPENBOX_PID" 2>/dev/null
  if [ -n "${XVFB_PID:-}" ]; then
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
  fi
  [ -n "${XVFB_DIR:-}" ] && rm -rf "$XVFB_DIR"
  return 0
}

# The ids of the windows with exactly this title, compared byte for byte
# with their UTF-8 _NET_WM_NAME. xdotool's --name goes through WM_NAME,
# which Qt writes as Latin-1 STRING when the program runs in the POSIX
# locale, so an Arabic title would match nothing there, whatever the
# locale xdotool runs in.
find_windows() {
  local want got id byte
  want=$(printf '%s' "$1" | od -An -tx1 -v | tr -d ' \n')
  for id in $(xdotool search --classname . 2>/dev/null); do
    got=""
    for byte in $(xprop -id "$id" -notype -f _NET_WM_NAME 8x ' $0+' _NET_WM_NAME 2>/dev/null |
      sed -n 's/^_NET_WM_NAME //p' | tr ',' ' '); do
      got+=$(printf '%02x' "$byte")
    done
    [ -n "$got" ] && [ "$got" = "$want" ] && echo "$id"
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

# A sound server of the session's own with one null sink, so that what the
# program plays has somewhere to go on a machine without a sound card (the
# player refuses to pretend to play into nothing).
start_sound_server() {
  SOUND_DIR=$(mktemp -d)
  HOME=$SOUND_DIR XDG_RUNTIME_DIR=$SOUND_DIR pulseaudio -n --daemonize=no \
    --exit-idle-time=-1 --disallow-exit -F /dev/null --log-level=error \
    --load="module-null-sink sink_name=session" \
    --load="module-native-protocol-unix socket=$SOUND_DIR/native auth-anonymous=1" \
    >"$SOUND_DIR/pulseaudio.log" 2>&1 &
  SOUND_PID=$!
  for _ in $(seq 100); do
    [ -S "$SOUND_DIR/native" ] && { export PULSE_SERVER=unix:$SOUND_DIR/native; return 0; }
    sleep 0.1
  done
  echo "the sound server did not start:" >&2
  cat "$SOUND_DIR/pulseaudio.log" >&2
  return 1
}
