#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test with CTest (database
# tests share one private MariaDB that the fixture starts and stops).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
build=${Q8_BUILD_DIR:-$root/build}
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
