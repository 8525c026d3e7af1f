#!/usr/bin/env bash
# The scripts refuse an option they do not know, with their usage and status
# 2, before anything is built or started.
set -euo pipefail
tools=$(cd "$(dirname "$0")/.." && pwd)
cases=(
  "slowlog.sh --bogus"
  "slowlog.sh build --bogus"
  "unity-check.sh --bogus"
  "unity-check.sh build -x"
  "unity-check.sh build -j2 extra"
)
for c in "${cases[@]}"; do
  read -r -a words <<<"$c"
  status=0
  err=$(bash "$tools/${words[0]}" "${words[@]:1}" 2>&1 >/dev/null) || status=$?
  [ "$status" = 2 ] || { echo "FAILED: $c ended with $status" >&2; exit 1; }
  grep -q "unknown option" <<<"$err" || { echo "FAILED: $c did not name the option: $err" >&2; exit 1; }
  grep -q "usage\|tools/" <<<"$err" || { echo "FAILED: $c printed no usage" >&2; exit 1; }
done
echo "${#cases[@]} unknown options refused"
