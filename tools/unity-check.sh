#!/usr/bin/env bash
# Finds file-local names that collide when a target's sources are compiled
# together. Every target is checked as ONE batch (so the result does not
# depend on how files happen to fall into batches) and only parsed
# (-fsyntax-only, nothing linked), which takes a few minutes. Prints each
# colliding file:line and exits non-zero if there is any.
#   tools/unity-check.sh [build folder, default build-unity-check] [-jN]
. "$(dirname "$0")/usage.sh" "$@"
set -uo pipefail
# As the compiler launcher: a file that fails must not stop the targets that
# link its target, so the check sees every collision in one run.
if [ "${1:-}" = --compile ]; then
  shift
  "$@" || echo "unity-check: failed: ${*: -1}"
  exit 0
fi
root=$(cd "$(dirname "$0")/.." && pwd)
case "${1:-}" in -*) refuse_option "$1" ;; esac
case "${2:-}" in ''|-j[0-9]*) ;; *) refuse_option "$2" ;; esac
[ $# -le 2 ] || refuse_option "$3"
build=${1:-$root/build-unity-check}
jobs=${2:--j$(nproc)}
noop="touch <TARGET>"
if [ ! -f "$build/build.ninja" ]; then
  # A build type of its own: the compiler checks of the configure step still
  # link. No precompiled headers: they would hide a missing include.
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=UnityCheck \
    -DQ8_UNITY_BUILD=ON -DQ8_UNITY_BATCH_SIZE=0 -DQ8_PRECOMPILED_HEADERS=OFF \
    -DCMAKE_CXX_FLAGS_UNITYCHECK="-fsyntax-only" \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$root/tools/unity-check.sh;--compile" \
    -DCMAKE_C_COMPILER_LAUNCHER= \
    -DCMAKE_CXX_LINK_EXECUTABLE="$noop" \
    -DCMAKE_CXX_CREATE_SHARED_LIBRARY="$noop" \
    -DCMAKE_CXX_CREATE_SHARED_MODULE="$noop" \
    -DCMAKE_CXX_ARCHIVE_CREATE="$noop" -DCMAKE_CXX_ARCHIVE_APPEND="$noop" \
    -DCMAKE_CXX_ARCHIVE_FINISH=true >/dev/null || exit 2
fi
log=$build/unity-check.log
# Parsing writes no object, so every step runs again each time.
ninja -C "$build" -k 0 "$jobs" >"$log" 2>&1
status=$?
grep -q '^unity-check: failed' "$log" && status=1
# The first line of each error names the colliding file and line; the
# "previously declared" note names its partner.
grep -E '^[^ ]+:[0-9]+:[0-9]+: (error|note): ' "$log" \
  | grep -vE 'In file included|required from|in expansion of' \
  | grep -E ': error: |previous(ly)? (declar|defin)' \
  | sed -E "s#^$root/##" | sort -u
if [ $status -ne 0 ]; then
  echo "unity-check: collisions found (full log: $log)" >&2
  exit 1
fi
echo "unity-check: no collisions"
