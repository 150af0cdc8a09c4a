#!/bin/bash
# Builds and runs the player benchmark: PlayClip to first decoded audio on
# loopback, warm and cold, beside gst-play-1.0 on the same stream.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES gstreamer1.0-plugins-base-apps
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DOLMERVANE_GUI_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target player_bench
exec build-bench/bench/player_bench "${1:-11}"
