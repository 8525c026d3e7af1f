#!/usr/bin/env bash
# Configures (once) and builds the tree in build/ with Ninja and ccache.
# Q8_WERROR=ON (set by tools/test.sh, so in CI) makes a warning fail the build.
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${Q8_BUILD_DIR:-$root/build}
# Let ccache reuse objects across clones of the tree (CI builds a fresh one).
export CCACHE_BASEDIR=$root CCACHE_NOHASHDIR=true
if [ ! -f "$build/build.ninja" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQ8_WERROR="${Q8_WERROR:-OFF}" >/dev/null
elif [ -n "${Q8_WERROR:-}" ] && ! grep -qx "Q8_WERROR:BOOL=$Q8_WERROR" "$build/CMakeCache.txt"; then
  cmake "$build" -DQ8_WERROR="$Q8_WERROR" >/dev/null
fi
cmake --build "$build" -j "$(nproc)"
