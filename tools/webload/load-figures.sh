#!/usr/bin/env bash
# The web service's load table on both storages, each figure beside its anchor from the same
# service in the same run: tavrin-webload's syncs and logins at 16 and 64 clients (each beside
# a static file of the same reply size), and ab's logins beside ab fetching a static file of
# the login reply's size. PostgreSQL runs in a throwaway cluster (tests/web/with-postgresql.sh)
# with a fresh database for each service.
#
#   tools/webload/load-figures.sh [BUILD_DIR [SERVICE OPTIONS…]]   (default build/release)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
inside=0
if [ "${1:-}" = --inside-postgresql ]; then
  inside=1
  shift
fi
build=${1:-$here/build/release}
shift || true
extra=("$@")
webload=$build/tools/webload/tavrin-webload
service=$build/tools/webservice/tavrin-webservice
for program in "$webload" "$service" ab curl; do
  command -v "$program" >/dev/null || { echo "missing $program" >&2; exit 1; }
done

# The service options of a fresh database: none for SQLite. (Run in a subshell: the name
# comes from the clock, not from a counter.)
database() {
  [ "$inside" -eq 1 ] || return 0
  local name
  name=load_$(date +%s%N)
  psql -q "$TAVRIN_TEST_POSTGRESQL/postgres" -c "CREATE DATABASE $name" >/dev/null
  echo "--database $TAVRIN_TEST_POSTGRESQL/$name"
}

# ab's requests per second and 99th percentile (ms): "RPS P99".
ab_figures() {
  ab -q "$@" 2>/dev/null |
    awk '/^Requests per second/ {rps = $4} /^ *99%/ {p99 = $2} END {print rps, p99}'
}

# A service on a fresh data folder with the load account; ab's logins beside the static file.
ab_logins() {
  local data url pid size
  data=$(mktemp -d)
  mkdir -p "$data/static"
  # shellcheck disable=SC2046
  "$service" --port 0 --data "$data/db" --static "$data/static" "${extra[@]}" $(database) \
    >"$data/out" 2>"$data/log" &
  pid=$!
  for _ in $(seq 100); do
    grep -q listening "$data/out" 2>/dev/null && break
    sleep 0.1
  done
  url=$(sed -n 's/^listening on //p' "$data/out")
  curl -s "$url/api/v1/join.php" -d 'email=ab%40example.org&password=loadtest&firstName=A' \
    -d 'lastName=B&gender=Male&country=United+Kingdom&dob=1990/01/01&weight=70&height=180&ftp=3' \
    >/dev/null
  printf 'email=ab%%40example.org&password=loadtest&udid=ab&version=0.1' >"$data/login.txt"
  size=$(curl -s "$url/api/v1/login.php" --data-binary @"$data/login.txt" | wc -c)
  head -c "$size" /dev/zero | tr '\0' x >"$data/static/login.json"
  for clients in 16 64; do
    read -r rps p99 < <(ab_figures -n 400 -c "$clients" -p "$data/login.txt" \
      -T application/x-www-form-urlencoded "$url/api/v1/login.php")
    read -r srps sp99 < <(ab_figures -n 400 -c "$clients" "$url/static/login.json")
    printf '%-44s %10s %12s %10s\n' "ab login, right password, $clients clients" "$size" "$rps" "$p99"
    printf '%-44s %10s %12s %10s\n' "  anchor: static file, same size" "$size" "$srps" "$sp99"
  done
  kill "$pid"
  wait "$pid" || true
  rm -rf "$data"
}

run() {
  echo "== $1"
  for clients in 16 64; do
    # shellcheck disable=SC2046
    "$webload" --clients "$clients" --requests 200 "${extra[@]}" $(database)
  done
  ab_logins
}

if [ "$inside" -eq 1 ]; then
  run PostgreSQL
  exit 0
fi
run SQLite
"$here/tests/web/with-postgresql.sh" "$0" --inside-postgresql "$build" "${extra[@]}"
