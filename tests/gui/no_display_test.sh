#!/bin/bash
# Started where no display can be opened, the program says it needs a
# graphical session and ends with code 1, not with Qt's abort.
set -u
exe=$1
fail() { echo "FAIL: $*"; exit 1; }
run() {
  local out code
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" "$exe" 2>&1 </dev/null)
  code=$?
  [ "$code" -eq 1 ] || fail "$* ended with $code: $out"
  grep -q "needs a graphical session" <<<"$out" || fail "$* said: $out"
  grep -q "Reinstalling" <<<"$out" && fail "$* still says Qt's abort text: $out"
  return 0
}
run                            # no display named at all
run DISPLAY=:65001             # a display nobody serves
run WAYLAND_DISPLAY=wayland-65001 QT_QPA_PLATFORM=wayland
echo "PASS"
