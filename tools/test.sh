#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test with CTest (database
# tests share one private MariaDB that the fixture starts and stops), as many
# at once as the machine has cores. Ends with one line of the build's and the
# tests' wall times, so a slow machine shows before it runs out of time.
# The build is without warnings and kept so: here a warning fails it
# (Q8_WERROR=OFF to let it pass).
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
start=$SECONDS
Q8_WERROR=${Q8_WERROR:-ON} BUILD_TESTING=ON "$root/tools/build.sh"
built=$SECONDS
build=${Q8_BUILD_DIR:-$root/build}
status=0
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@" || status=$?
minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
echo "Times on $(nproc) cores: build $(minutes $((built - start))), tests $(minutes $((SECONDS - built)))"
exit $status
