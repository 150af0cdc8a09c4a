#!/bin/bash
# Builds and runs the benchmarks (see README, "Benchmarks"):
#   player_bench  - Play to the first audio out of the sink, warm beside a
#                   reused bare playbin, mpv and VLC (each when installed),
#                   and cold beside gst-play-1.0;
#   startup_bench - launch to the main window's MapNotify, and idle RSS,
#                   beside a bare Qt window with the same combo, on a
#                   private Xvfb.
#   bash scripts/bench.sh [runs] [player|startup]
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
. tests/gui/xvfb_session.sh
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES gstreamer1.0-plugins-base-apps libxcb1-dev xvfb
runs=${1:-11}
which=${2:-all}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DOLMERVANE_WERROR=ON -DOLMERVANE_GUI_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target player_bench startup_bench
XDG_RUNTIME_DIR=$(mktemp -d)
export XDG_RUNTIME_DIR
trap 'stop_xvfb; rm -rf "$XDG_RUNTIME_DIR"' EXIT
status=0
if [ "$which" != startup ]; then
  echo "== player_bench"
  build-bench/bench/player_bench "$runs" || status=1
fi
if [ "$which" != player ]; then
  echo "== startup_bench"
  start_xvfb
  build-bench/bench/startup_bench "$runs" || status=1
fi
exit $status
