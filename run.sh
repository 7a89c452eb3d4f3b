#!/usr/bin/env bash
# Installs what is missing, builds the game, the local web service and the sample content it
# serves (Release), starts the web service on a free loopback port, the game server beside it
# (its logins checked by that service) and then the game, pointed at both. They stop when the
# game exits. With TAVRIN_WEB_URL set, the game uses that web service instead.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)" --target tavrin tavrin-webservice tavrin-gameserver \
  sample_bundles

game=./build/release/app/tavrin
if [ -n "${TAVRIN_WEB_URL:-}" ]; then
  exec "$game" "$@"
fi

data_dir="${TAVRIN_DATA_DIR:-}"
if [ -z "$data_dir" ]; then
  if [[ "${XDG_DATA_HOME:-}" == /* ]]; then
    data_dir="$XDG_DATA_HOME/tavrin"
  else
    data_dir="$HOME/.local/share/tavrin"
  fi
fi
service_dir="$data_dir/webservice"
mkdir -p "$service_dir"
first_line="$(mktemp)"
./build/release/tools/webservice/tavrin-webservice --port 0 --data "$service_dir" \
  --bundles ./build/release/content-bundles >"$first_line" 2>>"$service_dir/service.log" &
service_pid=$!
game_server_pid=""
stop_service() {
  if [ -n "$game_server_pid" ]; then
    kill -TERM "$game_server_pid" 2>/dev/null || true
    wait "$game_server_pid" 2>/dev/null || true
  fi
  kill -TERM "$service_pid" 2>/dev/null || true
  wait "$service_pid" 2>/dev/null || true
  rm -f "$first_line" "${server_line:-}"
}
trap stop_service EXIT

# Waits for a started program's first line (in FILE, starting with PREFIX); gives up when the
# program ends first: wait_first_line PID FILE PREFIX NAME LOG
wait_first_line() {
  for _ in $(seq 1 100); do
    if grep -q "^$3" "$2"; then
      return 0
    fi
    if ! kill -0 "$1" 2>/dev/null; then
      echo "$4 did not start; see $5" >&2
      exit 1
    fi
    sleep 0.1
  done
}

# The part of that first line the sed expression picks; fails when there is none:
# first_line_value FILE SED NAME
first_line_value() {
  local value
  value="$(sed -n "$2" "$1" | head -n 1)"
  if [ -z "$value" ]; then
    echo "$3 did not say where it listens" >&2
    return 1
  fi
  echo "$value"
}

# The service's first line says where it listens.
wait_first_line "$service_pid" "$first_line" 'listening on ' "The local web service" \
  "$service_dir/service.log"
url="$(first_line_value "$first_line" 's/^listening on //p' "The local web service")"
export TAVRIN_WEB_URL="$url"

# The login and game servers of online play, their data beside the web service's.
server_dir="$data_dir/gameserver"
mkdir -p "$server_dir"
server_line="$(mktemp)"
./build/release/tools/gameserver/tavrin-gameserver --login-port 0 --game-port 0 --web "$url" \
  --data "$server_dir" >"$server_line" 2>>"$server_dir/gameserver.log" &
game_server_pid=$!
wait_first_line "$game_server_pid" "$server_line" 'login on ' "The game server" \
  "$server_dir/gameserver.log"
login_address="$(first_line_value "$server_line" 's/^login on \([^ ]*\) game on .*/\1/p' \
  "The game server")"
export TAVRIN_LOGIN_SERVER="$login_address"
status=0
"$game" "$@" || status=$?
exit "$status"
