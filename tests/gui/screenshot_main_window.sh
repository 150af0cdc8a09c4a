#!/bin/bash
# Starts the program under its own X server and saves its main window as a
# PNG, for a person to look at.
set -u
exe=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/xvfb_session.sh"
trap 'kill "$app" 2>/dev/null; stop_xvfb' EXIT
start_xvfb || exit 1

"$exe" >"$out/main_window.log" 2>&1 &
app=$!
id=$(wait_window "Olmervane الكاملة") || exit 1
sleep 1  # let the first paint land
import -window "$id" "$out/main_window.png" || exit 1
import -window root "$out/desktop.png" || exit 1

# A blank or one-colour grab means nothing was drawn.
spread=$(convert "$out/main_window.png" -format '%[fx:standard_deviation]' info:)
awk -v s="$spread" 'BEGIN { exit !(s > 0.02) }' || { echo "window looks blank ($spread)"; exit 1; }
kill -0 "$app" || { echo "the program died"; cat "$out/main_window.log"; exit 1; }
echo "saved $out/main_window.png"
