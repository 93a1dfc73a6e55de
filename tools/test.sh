#!/usr/bin/env bash
# Installs what is missing, builds the test build and runs every test
# headless through CTest.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
source "$top/tools/compiler-cache.sh"
cmake -S "$top" -B "$top/build/test" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKALVORA_BUILD_TESTS=ON -DKALVORA_BUILD_BENCHMARKS=ON -DKALVORA_UNITY_BUILD=ON "${compiler_cache[@]}"
cmake --build "$top/build/test"
cd "$top/build/test"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 900 -j "$(nproc)" "$@"
