#!/bin/bash
# Builds and runs the link benchmark: Play to first sound and the stalls
# after it over emulated slow links, for the player, gst-play-1.0 and (when
# installed) mpv, all playing into one private PulseAudio null sink.
#   bash scripts/link_bench.sh [seconds-watched]
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES gstreamer1.0-plugins-base-apps \
  pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DOLMERVANE_WERROR=ON -DOLMERVANE_GUI_TESTS=OFF >/dev/null
cmake --build build-bench -j"$(nproc)" --target link_bench

# A sound server of our own, with one null sink that everyone plays to.
runtime=$(mktemp -d)
trap 'kill "$pulse" 2>/dev/null || true; wait "$pulse" 2>/dev/null || true; rm -rf "$runtime"' EXIT
HOME=$runtime XDG_RUNTIME_DIR=$runtime pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --disallow-exit -F /dev/null --log-level=error \
  --load="module-null-sink sink_name=bench rate=48000 channels=2" \
  --load="module-native-protocol-unix socket=$runtime/native auth-anonymous=1" &
pulse=$!
export PULSE_SERVER=unix:$runtime/native
for _ in $(seq 50); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
pactl set-default-sink bench
QT_QPA_PLATFORM=offscreen build-bench/bench/link_bench "${1:-30}"
