#!/usr/bin/env bash
# The desktop entry as cmake --install writes it passes desktop-file-validate
# (hints allowed, no error) with the program under a prefix holding a space,
# and its icon is one the install puts in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
entry=$(mktemp --suffix=.desktop)
trap 'rm -f "$entry"' EXIT
sed 's|@Q8_PROGRAM@|/opt/q8 clinic/lib/q8/Q8|' "$root/tools/desktop/q8.desktop.in" >"$entry"
desktop-file-validate "$entry"
grep -qx 'Exec="/opt/q8 clinic/lib/q8/Q8"' "$entry" || { echo "the entry's Exec is not the program quoted" >&2; exit 1; }
icon=$(sed -n 's/^Icon=//p' "$entry")
[ -n "$icon" ] || { echo "the entry names no icon" >&2; exit 1; }
[ -f "$root/tools/desktop/$icon.svg" ] || { echo "no icon tools/desktop/$icon.svg" >&2; exit 1; }
grep -q "tools/desktop/$icon.svg" "$root/cmake/Install.cmake" || { echo "$icon.svg is not installed" >&2; exit 1; }
echo "desktop entry valid, icon $icon"
