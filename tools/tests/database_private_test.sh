#!/usr/bin/env bash
# A private server of its own, on a folder an older version of database.sh
# initialised (root without password, also over TCP): after a start it is
# private to the user who runs it. Its parent folder is open to everyone, so
# only the server's own folders can keep a second user out.
set -euo pipefail
parent=$(mktemp -d)
chmod 755 "$parent"
dir=$parent/db
script=$(dirname "$0")/../database.sh
trap 'bash "$script" stop "$dir" >/dev/null 2>&1 || true; rm -rf "$parent"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

mkdir -p "$dir/tmp"
mariadb-install-db --no-defaults --datadir="$dir/data" --tmpdir="$dir/tmp" --auth-root-authentication-method=normal \
  --lower-case-table-names=1 --skip-test-db $( [ "$(id -u)" -eq 0 ] && echo --user=root ) >/dev/null 2>&1
chmod 755 "$dir" "$dir/data"
bash "$script" start "$dir" >/dev/null
port=$(cat "$dir/port")
sock=$dir/mysqld.sock

for folder in "$dir" "$dir/data" "$dir/tmp"; do
  [ "$(stat -c %a "$folder")" = 700 ] || fail "$folder is $(stat -c %a "$folder"), not 700"
done
mariadb --no-defaults -u"$(id -un)" -S "$sock" -N -e "SELECT 1" | grep -qx 1 || fail "the owner cannot log in on the socket"
if mariadb --no-defaults -uroot -h 127.0.0.1 -P "$port" -e "SELECT 1" >/dev/null 2>&1; then
  fail "root logs in over TCP without password"
fi
accounts=$(mariadb --no-defaults -u"$(id -un)" -S "$sock" -N -e \
  "SELECT CONCAT(user,'@',host) FROM mysql.user WHERE user IN ('root','') OR host NOT IN ('localhost')")
[ "$accounts" = "root@localhost" ] || fail "accounts left: $accounts"
[ "$(mariadb --no-defaults -u"$(id -un)" -S "$sock" -N -e "SELECT @@bind_address")" = 127.0.0.1 ] \
  || fail "the server listens beyond loopback"

if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && id nobody >/dev/null 2>&1; then
  if setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups \
       mariadb --no-defaults -unobody -S "$sock" -e "SELECT 1" >/dev/null 2>&1; then
    fail "another user reaches the socket"
  fi
  setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups ls "$dir/data" >/dev/null 2>&1 \
    && fail "another user lists the data"
else
  echo "SKIPPED: the second-user check needs root, setpriv and the user nobody"
fi
echo "1 passed, 0 failed"
