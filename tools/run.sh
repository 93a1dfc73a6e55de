#!/usr/bin/env bash
# Installs what is missing, builds the release program and starts it.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/tools/install-packages.sh"
source "$top/tools/compiler-cache.sh"
cmake -S "$top" -B "$top/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKALVORA_UNITY_BUILD=ON \
  "${compiler_cache[@]}"
cmake --build "$top/build/release"
exec "$top/build/release/bin/kalvora"
