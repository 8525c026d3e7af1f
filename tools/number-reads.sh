#!/usr/bin/env bash
# Every place where the text of a widget or of a grid cell is turned into a
# number without the shared amount parser (ParseAmount, CAmountValidator,
# CGridCtrl::GetItemAmount). A typed "50元", "1,200" or "abc" read that way
# becomes 0 and is stored without a word, so each place left must be named
# in tools/number-reads.allow with why it is safe (a figure the program wrote
# itself, a number checked by other means).
#   tools/number-reads.sh            check: exit 1 on a place the list does not name
#   tools/number-reads.sh --list     every place found, as allow-list lines
#   tools/number-reads.sh --prune    drop the list's lines whose place is gone
# An allow-list line: path <TAB> the code line, trimmed <TAB> # why it is safe.
. "$(dirname "$0")/usage.sh" "$@"
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
allow=$root/tools/number-reads.allow
mode=${1:-check}

conversions='toDouble|toFloat|toInt|toUInt|toLong|toULong|toLongLong|toULongLong|toShort|toUShort'
# The text of a widget or cell, maybe trimmed or cleaned, then converted.
reads='((->|\.)(text|currentText|toPlainText|displayText|cleanText)\(\)|\b(GetItemText|EditorText|ControlText|CellText)\([^;]*\))(\.[A-Za-z]+\([^;]*\))*\.('"$conversions"')\('
# A converter given such a text: QLocale().toDouble(edit->text()), atof(...).
wraps='\b('"$conversions"'|stod|stoi|stol|atof|atoi|atol|strtod|strtol)\([^;]*((->|\.)(text|currentText|toPlainText|displayText)\(\)|\b(GetItemText|EditorText|ControlText)\()'

# "path<TAB>code" of every place, code trimmed and its blanks squeezed.
found() {
  cd "$root" || exit 2
  find src_components src_plugins src_mains services tools -type f \( -name '*.cpp' -o -name '*.h' \) \
       -not -path '*/tests/*' -not -path '*/bench/*' -print0 2>/dev/null |
    xargs -0 grep -nE "$reads|$wraps" |
    sed -E 's/^([^:]+):[0-9]+:/\1\t/; s/\t[[:space:]]+/\t/; s/[[:space:]]+$//; s/[[:space:]]+/ /g; s/ /\t/' |
    awk -F'\t' '{ print $1 "\t" $2 }' | sort -u
}

# Keys of the allow list, without reasons and comments.
allowed() {
  [ -f "$allow" ] || return 0
  grep -vE '^[[:space:]]*(#|$)' "$allow" | awk -F'\t' '{ print $1 "\t" $2 }' | sort -u
}

case "$mode" in
  --list)
    found | awk -F'\t' '{ print $1 "\t" $2 "\t# " }'
    ;;
  --prune)
    current=$(found)
    tmp=$(mktemp)
    while IFS= read -r line; do
      if [[ $line =~ ^[[:space:]]*(#|$) ]]; then printf '%s\n' "$line"; continue; fi
      key=$(printf '%s' "$line" | awk -F'\t' '{ print $1 "\t" $2 }')
      grep -qxF "$key" <<<"$current" && printf '%s\n' "$line"
    done <"$allow" >"$tmp"
    mv "$tmp" "$allow"
    ;;
  check)
    unexplained=$(comm -23 <(found) <(allowed))
    unreasoned=$(grep -vE '^[[:space:]]*(#|$)' "$allow" 2>/dev/null | grep -vE $'\t#[[:space:]]*[^[:space:]]' || true)
    stale=$(comm -13 <(found) <(allowed))
    if [ -n "$stale" ]; then
      echo "number-reads: gone from the tree, drop with tools/number-reads.sh --prune:"
      printf '  %s\n' "$stale"
    fi
    status=0
    if [ -n "$unreasoned" ]; then
      echo "number-reads: allow-list lines without a reason:"
      printf '  %s\n' "$unreasoned"
      status=1
    fi
    if [ -n "$unexplained" ]; then
      echo "number-reads: a widget's or cell's text read as a number outside the shared parser"
      echo "(use ParseAmount with the field's rule, or name the place in tools/number-reads.allow and why it is safe):"
      printf '  %s\n' "$unexplained"
      status=1
    fi
    [ $status -eq 0 ] && echo "number-reads: every place is explained"
    exit $status
    ;;
  *)
    sed -n '2,12p' "$0"
    exit 2
    ;;
esac
