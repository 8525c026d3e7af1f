#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ with Ninja and ccache.
# Q8_WERROR=ON (set by tools/test.sh, so in CI) makes a warning fail the build.
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${Q8_BUILD_DIR:-$root/build}
# Let ccache reuse objects across clones of the tree (CI builds a fresh one).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
# .ci/run sets Q8_BENCHMARKS=OFF (the benchmarks left out of the build) and
# Q8_DEBUG_INFO=-g1 (less debug information); tools/run.sh sets
# BUILD_TESTING=OFF (the program alone) and tools/test.sh ON; set, each
# reaches the cache.
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ8_WERROR="${Q8_WERROR:-OFF}" \
    -DQ8_BENCHMARKS="${Q8_BENCHMARKS:-ON}" -DQ8_DEBUG_INFO="${Q8_DEBUG_INFO:-}" \
    -DBUILD_TESTING="${BUILD_TESTING:-ON}" >/dev/null
else
  for option in Q8_WERROR Q8_BENCHMARKS Q8_DEBUG_INFO BUILD_TESTING; do
    value=${!option:-}
    if [ -n "$value" ] && ! grep -qx "$option:[A-Z]*=$value" "$build/CMakeCache.txt"; then
      cmake "$build" -D"$option=$value" >/dev/null
    fi
  done
fi
cmake --build "$build" -j "$(nproc)"
