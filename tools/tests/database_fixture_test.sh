#!/usr/bin/env bash
# The shared test server answers on its socket and its loopback port, runs
# with the settings the statements expect, and a test can make a database of
# its own and drop it.
set -euo pipefail
port=$(cat "$Q8_TEST_DB_PORT_FILE")
db="fixture_probe_$$"
sql() { mariadb --no-defaults -uroot -N -B "$@"; }

sql -S "$Q8_TEST_DB_SOCKET" -e "CREATE DATABASE $db; CREATE TABLE $db.t (Name varchar(10) default '');"
[ "$(sql -h 127.0.0.1 -P "$port" -e "SELECT @@lower_case_table_names, @@sql_mode, @@character_set_server")" \
  = "$(printf '1\tNO_ENGINE_SUBSTITUTION\tutf8mb4')" ] || { echo "server settings differ"; exit 1; }
# Mixed-case table names, and no strict mode: '' into a number column is 0.
sql -S "$Q8_TEST_DB_SOCKET" -e "CREATE TABLE $db.Mixed (n int default 0); INSERT INTO $db.MIXED (n) VALUES (''); SELECT n FROM $db.mixed" | grep -qx 0
sql -S "$Q8_TEST_DB_SOCKET" -e "DROP DATABASE $db"
! sql -S "$Q8_TEST_DB_SOCKET" -e "SHOW DATABASES" | grep -qx "$db"
echo "1 passed, 0 failed"
