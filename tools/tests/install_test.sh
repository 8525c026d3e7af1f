#!/usr/bin/env bash
# cmake --install after a desk has run in the build's bin/: only the
# program arrives (no file a desk wrote), every ELF file's RUNPATH is
# relative to itself and each finds its libraries in the installed folder or
# the system's, never in the build; the installed scripts and program start.
#   install_test.sh BUILD_FOLDER
set -euo pipefail
build=$(cd "${1:?usage: install_test.sh BUILD_FOLDER}" && pwd)
bin=$build/bin
prefix=$(mktemp -d)
made=()
cleanup() {
  for path in "${made[@]}"; do rm -rf "${bin:?}/$path"; done
  rm -rf "$prefix"
}
trap cleanup EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

# What a desk writes beside the program; each made only where it is missing
# (so a developer's own desk is left as it is) and removed afterwards.
desk_files=(Config.xml account_math_set.ini backup/20261216_auto.dzp backup/auto_backup_failed.txt
  print/custom/receipt.xml database/data/ibdata1 ObjectStorage/2026/12/16/1.jpg Camera/1.bmp Q8.log)
for file in "${desk_files[@]}"; do
  top=$file
  while [ "$(dirname "$top")" != . ] && [ ! -e "$bin/$(dirname "$top")" ]; do top=$(dirname "$top"); done
  [ -e "$bin/$top" ] && continue
  made+=("$top")
  mkdir -p "$(dirname "$bin/$file")"
  echo "a desk's file" >"$bin/$file"
done

cmake --install "$build" --prefix "$prefix" >/dev/null
folder=$prefix/lib/q8
[ -x "$folder/Q8" ] || fail "no $folder/Q8"
[ "$(readlink "$prefix/bin/Q8")" = ../lib/q8/Q8 ] || fail "bin/Q8 does not lead to lib/q8/Q8"

echo "installed:"
(cd "$folder" && find . -type f | sort | sed 's|^\./|  |')

for file in "${desk_files[@]}"; do
  [ ! -e "$folder/$file" ] || fail "a desk's $file was installed"
done
for folder_name in backup print/custom database ObjectStorage Camera; do
  [ ! -e "$folder/$folder_name" ] || fail "a desk's folder $folder_name was installed"
done
# Beside the ELF files only the data the program reads.
while IFS= read -r file; do
  case "$file" in
    ./Plugin.ini | ./dict.txt | ./diagnose.xml | ./Online.wav | ./tools/database.sh | ./tools/usage.sh | ./print/default/*) ;;
    *) head -c 4 "$folder/$file" | grep -q ELF || fail "$file is neither a program file nor shipped data" ;;
  esac
done < <(cd "$folder" && find . -type f)
[ ! -e "$folder/libTestHarness.so" ] || fail "the test harness was installed"

elves=0
while IFS= read -r file; do
  head -c 4 "$file" | grep -q ELF || continue
  elves=$((elves + 1))
  runpath=$(readelf -d "$file" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]/\2/p')
  case "${file#"$folder"/}" in
    plugin/*) wanted='$ORIGIN/..' ;;
    *) wanted='$ORIGIN' ;;
  esac
  [ "$runpath" = "$wanted" ] || fail "${file#"$folder"/} has RUNPATH '$runpath', not '$wanted'"
  resolved=$(ldd "$file")
  if grep -q "not found" <<<"$resolved"; then fail "${file#"$folder"/}: $(grep "not found" <<<"$resolved")"; fi
  if grep -qF "$build" <<<"$resolved"; then fail "${file#"$folder"/} loads from the build: $(grep -F "$build" <<<"$resolved")"; fi
done < <(find "$folder" -type f)
[ "$elves" -gt 0 ] || fail "no program file installed"

help=$(env -i PATH=/usr/bin:/bin "$folder/tools/database.sh" --help) || fail "the installed database.sh --help failed"
grep -q "database.sh start DIR" <<<"$help" || fail "the installed database.sh --help printed no usage"
version=$(env -i PATH=/usr/bin:/bin "$prefix/bin/Q8" --version) || fail "the installed Q8 --version failed"
[ -n "$version" ] || fail "the installed Q8 --version printed nothing"
echo "$elves program files, each with its RUNPATH relative to itself; $version"
