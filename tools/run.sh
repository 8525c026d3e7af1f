#!/usr/bin/env bash
# Installs what is needed, builds, starts the private database of this
# workstation (kept between runs) and starts Q8.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/setup.sh"
"$root/tools/build.sh"
bin=${Q8_BUILD_DIR:-$root/build}/bin
data=${Q8_DATA_DIR:-$HOME/.local/share/Q8/database}
"$root/tools/database.sh" start "$data" "${Q8_DB_PORT:-3306}"
# Workstation messaging stays on this machine unless a clinic sets it up.
if [ ! -f "$bin/Config.xml" ]; then
  umask 077
  printf '%s\n' "<?xml version='1.0'?>" "<Root><Networking><Mode>1</Mode></Networking></Root>" >"$bin/Config.xml"
fi
exec "$bin/Q8" "$@"
