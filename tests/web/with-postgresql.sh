#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own: a fresh cluster in a temporary folder,
# listening on a free loopback port, with a random password. The command finds the server's
# base URL in TAVRIN_TEST_POSTGRESQL; the server and its folder go when the command ends.
# PostgreSQL refuses to run as root, so under root the server runs as the postgres user.
set -euo pipefail

bin=${TAVRIN_POSTGRESQL_BIN:-}
if [ -z "$bin" ]; then
  bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1 || true)
fi
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "no PostgreSQL server found (scripts/setup-deps.sh installs it)" >&2
  exit 1
fi

root=$(mktemp -d "${TMPDIR:-/tmp}/tavrin-pg.XXXXXX")
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  if ! id postgres >/dev/null 2>&1; then
    echo "running as root needs the postgres user to run the server" >&2
    exit 1
  fi
  chown postgres: "$root"
  as_server=(runuser -u postgres --)
fi

stop() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$root/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$root"
}
trap stop EXIT

password=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
printf '%s\n' "$password" >"$root/password"
[ ${#as_server[@]} -eq 0 ] || chown postgres: "$root/password"
"${as_server[@]}" "$bin/initdb" -D "$root/data" -U tavrin --pwfile="$root/password" \
  --auth=scram-sha-256 -E UTF8 --locale=C >"$root/initdb.log" 2>&1 ||
  { cat "$root/initdb.log" >&2; exit 1; }

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
# A throwaway cluster: nothing of it needs to survive a crash.
"${as_server[@]}" "$bin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 60 \
  -o "-h 127.0.0.1 -p $port -k $root -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" \
  start >/dev/null || { cat "$root/server.log" >&2; exit 1; }

export TAVRIN_TEST_POSTGRESQL="postgresql://tavrin:$password@127.0.0.1:$port"
"$@"
