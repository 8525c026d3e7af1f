#!/usr/bin/env bash
# Starts or stops a private MariaDB server on a folder of its own:
#   database.sh start DIR [PORT [POOL]]
#                                  initialise DIR/data on first use, start the
#                                  server on DIR/mysqld.sock and a loopback port
#                                  (DIR/port), wait until it answers
#   database.sh fresh DIR          stop it, wipe DIR/data and start anew
#   database.sh scratch DIR        the same for a throwaway server (tests): its
#                                  data lives in memory (/dev/shm when there is
#                                  one) and commits do not wait for the disk;
#                                  a busy disk would otherwise set its pace
#   database.sh drop DIR           stop it and wipe its data
#   database.sh stop DIR           stop it and wait until it is gone
# Used by the test fixture (throwaway folder) and by run.sh (kept folder).
# POOL (or Q8_DB_BUFFER_POOL) is the InnoDB buffer pool, e.g. 4096M: the
# database module gives a clinic's own server a share of the machine; test
# servers keep the small default of 64M.
# Nothing here touches a system-wide server.
#
# The server is private to the user who runs this: DIR (which holds the
# socket) and the data are 0700, and the only administrator accounts are
# root and that user, both by unix-socket authentication, so they have no
# network login. Application accounts with passwords are made by whoever
# uses the server (the database module from Config.xml, the test harness).
. "$(dirname "$0")/usage.sh" "$@"
set -euo pipefail
umask 077

cmd=${1:?usage: database.sh start|fresh|scratch|drop|stop DIR [PORT [POOL]]}
dir=$(mkdir -p "${2:?usage: database.sh start|fresh|scratch|drop|stop DIR [PORT [POOL]]}" && cd "$2" && pwd)
# A size given once is kept in DIR/pool, so a restart without one (the backup
# tool's) keeps it.
pool=${4:-${Q8_DB_BUFFER_POOL:-$(cat "$dir/pool" 2>/dev/null || echo 64M)}}
[[ $pool =~ ^[0-9]+[KMG]?$ ]] || { echo "buffer pool size not understood: $pool" >&2; exit 2; }
chmod 700 "$dir"
sock=$dir/mysqld.sock
pidfile=$dir/mysqld.pid
admin=$(id -un)

server_options() {
  echo --no-defaults --datadir="$dir/data" --socket="$sock" --pid-file="$pidfile" \
       --port="$1" --bind-address=127.0.0.1 --lower-case-table-names=1 \
       --sql-mode=NO_ENGINE_SUBSTITUTION --character-set-server=utf8mb4 \
       --collation-server=utf8mb4_general_ci --skip-name-resolve \
       --innodb-buffer-pool-size="$pool" --innodb-log-file-size=16M \
       --tmpdir="$dir/tmp" --log-error="$dir/mysqld.err" $( [ "$(id -u)" -eq 0 ] && echo --user=root ) \
       $( [ -f "$dir/scratch" ] && echo --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 \
            --innodb-flush-method=nosync )
}

# The data folder, and the memory folder a scratch server's link points at.
wipe_data() {
  [ -L "$dir/data" ] && rm -rf "$(readlink "$dir/data")"
  rm -rf "$dir/data" "$dir/scratch"
}

scratch_data() {
  local memory
  if [ -d /dev/shm ] && [ -w /dev/shm ] && memory=$(mktemp -d /dev/shm/q8-testdb.XXXXXX); then
    ln -s "$memory" "$dir/data"
  fi
  touch "$dir/scratch"
}

free_port() {
  python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'
}

answers() {
  mariadb-admin --no-defaults --socket="$sock" -u"$admin" ping >/dev/null 2>&1
}

# Folders made by an older version of this script let root in over TCP
# without a password: those accounts go, root and the user who runs the
# server keep unix-socket logins only.
secure_accounts() {
  local host sql
  host=$(hostname)
  sql="DROP USER IF EXISTS 'root'@'127.0.0.1', 'root'@'::1', 'root'@'%', 'root'@'$host', ''@'localhost', ''@'$host';
       ALTER USER 'root'@'localhost' IDENTIFIED VIA unix_socket;"
  if [ "$admin" != root ]; then
    sql="$sql CREATE USER IF NOT EXISTS '$admin'@'localhost' IDENTIFIED VIA unix_socket;
         ALTER USER '$admin'@'localhost' IDENTIFIED VIA unix_socket;
         GRANT ALL PRIVILEGES ON *.* TO '$admin'@'localhost' WITH GRANT OPTION;"
  fi
  mariadb --no-defaults --socket="$sock" -u"$admin" -e "$sql" 2>/dev/null \
    || mariadb --no-defaults --socket="$sock" -uroot -e "$sql" \
    || { echo "could not secure the accounts of $dir" >&2; return 1; }
}

start() {
  if [ -S "$sock" ] && answers; then
    secure_accounts
    return 0
  fi
  # Temporary tables of its own: several servers start side by side in tests.
  mkdir -p "$dir/tmp"
  if [ ! -d "$dir/data/mysql" ]; then
    [ -L "$dir/data" ] || rm -rf "$dir/data"
    mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" \
      --auth-root-authentication-method=socket --auth-root-socket-user="$admin" \
      --lower-case-table-names=1 --skip-test-db $( [ "$(id -u)" -eq 0 ] && echo --user=root ) \
      >"$dir/install.log" 2>&1 || { cat "$dir/install.log" >&2; exit 1; }
  fi
  chmod 700 "$dir/data" "$dir/tmp"
  # A free port can be taken by someone else before the server binds it:
  # try again with another one when the server dies while starting.
  local attempt port pid
  for attempt in 1 2 3; do
    port=${3:-$(free_port)}
    echo "$port" >"$dir/port"
    echo "$pool" >"$dir/pool"
    rm -f "$sock"
    # shellcheck disable=SC2046
    nohup mariadbd $(server_options "$port") >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 1 600); do
      answers && { secure_accounts; echo "database answers on $sock, port $port"; return 0; }
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && break
    echo "database server ended while starting (attempt $attempt)" >&2
  done
  echo "database did not start; see $dir/mysqld.err" >&2
  tail -n 20 "$dir/mysqld.err" >&2 || true
  exit 1
}

stop() {
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$pidfile"; return 0; }
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
  rm -f "$pidfile"
}

case "$cmd" in
  start) start "$@" ;;
  stop) stop ;;
  fresh) stop; wipe_data; start "$@" ;;
  scratch) stop; wipe_data; scratch_data; start "$@" ;;
  drop) stop; wipe_data ;;
  *) echo "usage: database.sh start|fresh|scratch|drop|stop DIR [PORT [POOL]]" >&2; exit 2 ;;
esac
