# Sourced by the tray tests after xvfb_session.sh: a private desktop with a
# notification area (trayer) and no desktop environment, so xdg-open goes
# by BROWSER. The caller's EXIT trap calls stop_tray.
start_tray() {
  TRAY_DIR=$(mktemp -d)
  mkdir -p "$TRAY_DIR/home" "$TRAY_DIR/runtime" "$TRAY_DIR/empty"
  chmod 700 "$TRAY_DIR/runtime"
  unset DBUS_SESSION_BUS_ADDRESS XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION \
    KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID LXQT_SESSION_CONFIG BROWSER
  export HOME="$TRAY_DIR/home" XDG_RUNTIME_DIR="$TRAY_DIR/runtime"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
  export XDG_CONFIG_DIRS="$TRAY_DIR/empty" XDG_DATA_DIRS="$TRAY_DIR/empty"
  trayer --edge top --align right --widthtype request --height 24 >"$TRAY_DIR/trayer.log" 2>&1 &
  TRAY_PID=$!
  for _ in $(seq 100); do
    TRAY_PANEL=$(xdotool search --classname '^panel$' 2>/dev/null | head -n1)
    [ -n "$TRAY_PANEL" ] && return 0
    sleep 0.1
  done
  echo "trayer did not start:" >&2
  cat "$TRAY_DIR/trayer.log" >&2
  return 1
}

stop_tray() {
  [ -n "${TRAY_PID:-}" ] && kill "$TRAY_PID" 2>/dev/null
  [ -n "${TRAY_PID:-}" ] && wait "$TRAY_PID" 2>/dev/null
  [ -n "${TRAY_DIR:-}" ] && rm -rf "$TRAY_DIR"
}
