#!/usr/bin/env bash
# Installs what is needed, builds and starts Q8 on this workstation's
# private database (kept between runs in build/bin/database/).
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${Q8_BUILD_DIR:-$root/build}
"$root/tools/setup.sh" --build
# The program alone on a fresh folder, which needs none of the tests'
# packages; a folder tools/test.sh configured keeps its tests.
[ -f "$build/build.ninja" ] || export BUILD_TESTING=OFF
"$root/tools/build.sh"
bin=$build/bin
# First run: the database module starts the private server of this
# workstation (build/bin/database/) itself, and workstation messaging stays
# on this machine unless a clinic sets it up; picture files go into
# build/bin/ObjectStorage.
if [ ! -f "$bin/Config.xml" ]; then
  umask 077
  printf '%s\n' "<?xml version='1.0'?>" \
    "<Root><Networking><Mode>1</Mode></Networking><DBConnect><bAutoStart>true</bAutoStart></DBConnect><OFS><Folder>ObjectStorage</Folder></OFS></Root>" \
    >"$bin/Config.xml"
fi
exec "$bin/Q8" "$@"
