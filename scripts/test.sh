#!/bin/bash
# Installs what is missing, builds everything with warnings as errors and
# runs every test: the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a short time, the player
# tests under GStreamer's leaks tracer, then the whole suite as built, the
# tests under Xvfb included.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES $TEST_PACKAGES
jobs=$(nproc)

echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DOLMERVANE_WERROR=ON -DOLMERVANE_SANITIZE=ON \
  -DOLMERVANE_GUI_TESTS=OFF >/dev/null
cmake --build build-asan -j"$jobs"
# GLib's libraries have no frame pointers: leak reports need the slow
# unwinder to match the suppressions. GStreamer's objects come from GLib's
# slice allocator, which LeakSanitizer does not see into: the leaks tracer
# stage below watches those.
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0 \
  LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs"

echo "== fuzz targets (build-fuzz/)"
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DOLMERVANE_WERROR=ON -DOLMERVANE_FUZZ=ON \
  -DOLMERVANE_GUI_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target fuzz_targets
if ctest --test-dir build-fuzz -N -L fuzz | grep -q 'Test *#'; then
  ctest --test-dir build-fuzz --output-on-failure -j"$jobs" -L fuzz
fi

echo "== build every test (build-test/)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLMERVANE_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"

echo "== player tests under GStreamer's leaks tracer (build-test/)"
# These tests shut GStreamer down at their end, when the tracer lists every
# object still alive; one log a process.
leak_logs=$PWD/build-test/gst-leaks
rm -rf "$leak_logs"
mkdir -p "$leak_logs"
GST_TRACERS=leaks GST_DEBUG=GST_TRACER:7 GST_DEBUG_NO_COLOR=1 GST_DEBUG_FILE="$leak_logs/%p.log" \
  ctest --test-dir build-test --output-on-failure -j"$jobs" -L gst
# playbin in GStreamer 1.22.0 never frees the volume element its soft-volume
# flag adds (gst-launch-1.0 playbin leaves it too): that element and its two
# pads are the one known leak.
ls "$leak_logs"/*.log >/dev/null 2>&1 || { echo "the leaks tracer wrote no log"; exit 1; }
leaked=$(cat "$leak_logs"/*.log | grep -E 'object-alive, type-name=\(string\)[A-Za-z]' |
  grep -vE 'type-name=\(string\)GstVolume, .*description=\(string\)<volume>,' |
  grep -vE 'type-name=\(string\)GstPad, .*description=\(string\)<volume:(sink|src)>,' || true)
if [ -n "$leaked" ]; then
  echo "GStreamer objects still alive at the end of the player tests:"
  printf '%s\n' "$leaked" | sed 's/.*object-alive, //; s/address=([a-z]*)[0-9a-fx]*, //' |
    sort | uniq -c | sort -rn | head -n 50
  exit 1
fi
echo "no GStreamer object left alive"

echo "== run every test (build-test/)"
ctest --test-dir build-test --output-on-failure -j"$jobs"
