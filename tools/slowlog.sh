#!/usr/bin/env bash
# Runs programs that use the test server (by default the year benchmark,
# which fills a busy chain's year and runs the everyday lookups, and then the
# clinic day) against a private server of their own with the slow query log
# on, and prints the statements it lists, summarised by mariadb-dumpslow:
# every statement that used no key, or took longer than LONG seconds, and
# examined at least 10,000 rows.
#   tools/slowlog.sh [BUILD_DIR] [-- PROGRAM ARGS...]
# The benchmark's filling statements (INSERT ... FROM seq_...) and its runs
# with a key ignored on purpose are left out; everything listed is a
# statement to mend, or to name in the README with the reason it stays.
# MIN_ROWS (default 10000) is the least rows examined a statement is listed for.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
[ $# -gt 0 ] && shift
[ "${1:-}" = -- ] && shift
long=${LONG:-0.2}
dir=$(mktemp -d /tmp/q8_slowlog.XXXXXX)
trap 'bash "$here/database.sh" stop "$dir" || true' EXIT

bash "$here/database.sh" start "$dir" >/dev/null
mariadb --no-defaults -S "$dir/mysqld.sock" -u"$(id -un)" -e "
  SET GLOBAL slow_query_log_file='$dir/slow.log';
  SET GLOBAL log_queries_not_using_indexes=ON;
  SET GLOBAL min_examined_row_limit=${MIN_ROWS:-10000};
  SET GLOBAL long_query_time=$long;
  SET GLOBAL slow_query_log=ON;"

export Q8_TEST_DB_SOCKET=$dir/mysqld.sock Q8_TEST_DB_PORT_FILE=$dir/port
if [ $# -gt 0 ]; then
  "$@" || echo "($* ended with $?)" >&2
else
  for program in "$build/bench/YearKeysBench" "$build/tests/ScenarioDriverClinicDayTest"; do
    if [ -x "$program" ]; then
      "$program" || echo "($program ended with $?)" >&2
    else
      echo "($program is not built: skipped)" >&2
    fi
  done
fi

# One entry of the log starts at its "# User@Host" line.
awk '/^# Time:/ { next }
     /^# User@Host:/ { if (entry !~ /FROM seq_|IGNORE INDEX/) printf "%s", entry; entry = "" }
     { entry = entry $0 "\n" }
     END { if (entry !~ /FROM seq_|IGNORE INDEX/) printf "%s", entry }' "$dir/slow.log" >"$dir/listed.log"
echo "== statements the slow query log lists (min_examined_row_limit ${MIN_ROWS:-10000}, long_query_time $long) =="
if grep -q '^# User@Host:' "$dir/listed.log"; then
  mariadb-dumpslow -s c "$dir/listed.log"
else
  echo "none"
fi
