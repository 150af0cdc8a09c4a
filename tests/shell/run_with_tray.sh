#!/bin/bash
# Runs a test program on its own X server with a notification area.
set -u
here=$(dirname "$0")
. "$here/../gui/xvfb_session.sh"
. "$here/tray_session.sh"
trap 'stop_tray; stop_xvfb' EXIT
start_xvfb || exit 1
start_tray || exit 1
"$@"
