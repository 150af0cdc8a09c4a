#!/bin/bash
# Installs what is missing, builds everything with warnings as errors and
# runs every test: the unit tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets for a short time, then the
# whole suite as built, the tests under Xvfb included.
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
# unwinder to match the suppressions.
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

echo "== build and run every test (build-test/)"
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOLMERVANE_WERROR=ON >/dev/null
cmake --build build-test -j"$jobs"
ctest --test-dir build-test --output-on-failure -j"$jobs"
