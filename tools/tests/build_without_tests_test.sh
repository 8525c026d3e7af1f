#!/usr/bin/env bash
# The program's own build (tools/run.sh, BUILD_TESTING off) configures on a
# machine without the packages only the tests use: a fresh folder is
# configured with CMake forbidden to find them.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
if ! cmake -S "$root" -B "$folder" -G Ninja -DBUILD_TESTING=OFF \
     -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_GMock=ON \
     -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON \
     >"$folder/configure.log" 2>&1; then
  cat "$folder/configure.log" >&2
  echo "the build without tests asks for a package only the tests need" >&2
  exit 1
fi
# Nothing of the tests' may be left in it.
if grep -qiE 'gtest|gmock|benchmark::|Qt6::Test|TestHarness' "$folder/build.ninja"; then
  grep -oiE '[^ ]*(gtest|gmock|benchmark::|Qt6::Test|TestHarness)[^ ]*' "$folder/build.ninja" | sort -u | head >&2
  echo "the build without tests still builds a piece of the tests" >&2
  exit 1
fi
echo "configured without the tests' packages"
