#!/bin/bash
# Installs what is missing, builds the program and starts it.
set -eu
cd "$(dirname "$0")/.."
. scripts/packages.sh
# shellcheck disable=SC2086
install_missing $BUILD_PACKAGES $RUN_PACKAGES
echo "== building into build/"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DOLMERVANE_WERROR=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build -j"$(nproc)" --target olmervane
echo "== starting Olmervane"
exec build/olmervane
