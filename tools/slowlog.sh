#!/usr/bin/env bash
# Runs programs that use the test server (by default the year benchmark,
# which fills a busy chain's year and runs the everyday lookups, and then the
# clinic day) against a private server of their own with the slow query log
# on, and prints the statements it lists, summarised by mariadb-dumpslow:
# every statement that used no key, or took longer than LONG seconds, and
# examined at least 10,000 rows.
#   tools/slowlog.sh [BUILD_DIR] [-- PROGRAM ARGS...]
#   tools/slowlog.sh [BUILD_DIR] --clinic-day [GTEST_FILTER]
# --clinic-day plays the clinic day (by default its main day only) on a
# database that ChainYearFill first fills with a busy chain's year ending
# today, and lists only the statements of Q8's own account: what the desk's
# actions ran. The day's row checks fail on that database; its steps run.
# Build ScenarioDriverClinicDayTest and ChainYearFill first; the fill takes
# about ten minutes on the 64 MB buffer pool.
# SLOWLOG_YEAR=DIR keeps the filled year in DIR, a server folder of its own
# (database chain_year, the day it ends in DIR/last_day): the first run, or
# the first of a new day, fills it there and stops that server; every run
# starts its own server on a copy of DIR/data and moves the year into the
# day's database (ChainYearFill --from), a minute where the fill takes ten.
# A year kept by an older build is upgraded by Q8's start as a clinic's is.
# The benchmark's filling statements (INSERT ... FROM seq_...) and its runs
# with a key ignored on purpose are left out; everything listed is a
# statement to mend, or to name in the README with the reason it stays.
# MIN_ROWS (default 10000) is the least rows examined a statement is listed for;
# SLOWLOG_KEEP=FILE keeps the whole log.
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
case "${1:-}" in --clinic-day|--|'') ;; -*) refuse_option "$1" ;; *) build=$1; shift ;; esac
case "${1:-}" in --clinic-day|--|'') ;; *) refuse_option "$1" ;; esac
clinic_day=
if [ "${1:-}" = --clinic-day ]; then
  clinic_day=${2:-ClinicDayTest.RunsThroughTheWindowsAndLeavesItsRows}
  set --
fi
[ "${1:-}" = -- ] && shift
long=${LONG:-0.2}
dir=$(mktemp -d /tmp/q8_slowlog.XXXXXX)
trap 'bash "$here/database.sh" stop "$dir" || true; [ -z "${SLOWLOG_YEAR:-}" ] || rm -rf "$dir/data"' EXIT

# The kept year: filled once a day into its own folder, its server stopped
# before the copy.
year_filler="\"$build/bench/ChainYearFill\""   # split by the harness as a shell would
if [ -n "$clinic_day" ] && [ -n "${SLOWLOG_YEAR:-}" ]; then
  kept=$(mkdir -p "$SLOWLOG_YEAR" && cd "$SLOWLOG_YEAR" && pwd)
  today=$(date +%F)
  if [ "$(cat "$kept/last_day" 2>/dev/null)" != "$today" ]; then
    echo "filling the chain's year into $kept" >&2
    rm -f "$kept/last_day"
    bash "$here/database.sh" fresh "$kept" >/dev/null
    mariadb --no-defaults -S "$kept/mysqld.sock" -u"$(id -un)" -e "CREATE DATABASE chain_year"
    Q8_TEST_DB_SOCKET=$kept/mysqld.sock Q8_TEST_DB_PORT_FILE=$kept/port "$build/bench/ChainYearFill" chain_year "$today" \
      || { bash "$here/database.sh" stop "$kept"; exit 1; }
    bash "$here/database.sh" stop "$kept"
    echo "$today" >"$kept/last_day"
  fi
  bash "$here/database.sh" stop "$kept"
  cp -a --reflink=auto "$kept/data" "$dir/data"
  year_filler="$year_filler --from chain_year"
fi

bash "$here/database.sh" start "$dir" >/dev/null
mariadb --no-defaults -S "$dir/mysqld.sock" -u"$(id -un)" -e "
  SET GLOBAL slow_query_log_file='$dir/slow.log';
  SET GLOBAL log_queries_not_using_indexes=ON;
  SET GLOBAL min_examined_row_limit=${MIN_ROWS:-10000};
  SET GLOBAL long_query_time=$long;
  SET GLOBAL slow_query_log=ON;"

export Q8_TEST_DB_SOCKET=$dir/mysqld.sock Q8_TEST_DB_PORT_FILE=$dir/port
if [ -n "$clinic_day" ]; then
  Q8_CLINIC_DAY_YEAR=$year_filler "$build/tests/ScenarioDriverClinicDayTest" \
    --gtest_filter="$clinic_day" || echo "(the clinic day's checks failed, as they do on a filled year)" >&2
elif [ $# -gt 0 ]; then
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

# One entry of the log starts at its "# User@Host" line. On the clinic day
# only Q8's account (the harness's own checks and the fill log in as the
# administrator).
account=${clinic_day:+q8test}
awk -v account="$account" '
     function put() { if (entry !~ /FROM seq_|IGNORE INDEX/ && (account == "" || entry ~ ("User@Host: " account "\\["))) printf "%s", entry }
     /^# Time:/ { next }
     /^# User@Host:/ { put(); entry = "" }
     { entry = entry $0 "\n" }
     END { put() }' "$dir/slow.log" >"$dir/listed.log"
[ -z "${SLOWLOG_KEEP:-}" ] || cp "$dir/slow.log" "$SLOWLOG_KEEP"   # the whole log, to read by hand
echo "== statements the slow query log lists (min_examined_row_limit ${MIN_ROWS:-10000}, long_query_time $long) =="
if grep -q '^# User@Host:' "$dir/listed.log"; then
  mariadb-dumpslow -s c "$dir/listed.log"
else
  echo "none"
fi
