#!/usr/bin/env bash
# The shared test server answers on its socket to the user who runs the
# tests, runs with the settings the statements expect, is private to that
# user, and a test can make a database of its own and drop it.
set -euo pipefail
port=$(cat "$Q8_TEST_DB_PORT_FILE")
db="fixture_probe_$$"
sql() { mariadb --no-defaults -u"$(id -un)" -N -B "$@"; }

sql -S "$Q8_TEST_DB_SOCKET" -e "CREATE DATABASE $db; CREATE TABLE $db.t (Name varchar(10) default '');"
[ "$(sql -S "$Q8_TEST_DB_SOCKET" -e "SELECT @@lower_case_table_names, @@sql_mode, @@character_set_server, @@bind_address")" \
  = "$(printf '1\tNO_ENGINE_SUBSTITUTION\tutf8mb4\t127.0.0.1')" ] || { echo "server settings differ"; exit 1; }
# Mixed-case table names, and no strict mode: '' into a number column is 0.
sql -S "$Q8_TEST_DB_SOCKET" -e "CREATE TABLE $db.Mixed (n int default 0); INSERT INTO $db.MIXED (n) VALUES (''); SELECT n FROM $db.mixed" | grep -qx 0
sql -S "$Q8_TEST_DB_SOCKET" -e "DROP DATABASE $db"
! sql -S "$Q8_TEST_DB_SOCKET" -e "SHOW DATABASES" | grep -qx "$db"
# No administrator over the network, and the socket's folder is the user's alone.
! mariadb --no-defaults -uroot -h 127.0.0.1 -P "$port" -e "SELECT 1" 2>/dev/null || { echo "root logs in over TCP"; exit 1; }
[ "$(stat -c %a "$(dirname "$Q8_TEST_DB_SOCKET")")" = 700 ] || { echo "socket folder is not private"; exit 1; }
echo "1 passed, 0 failed"
