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

# The service's first line says where it listens.
for _ in $(seq 1 100); do
  if grep -q '^listening on ' "$first_line"; then
    break
  fi
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "The local web service did not start; see $service_dir/service.log" >&2
    exit 1
  fi
  sleep 0.1
done
url="$(sed -n 's/^listening on //p' "$first_line" | head -n 1)"
if [ -z "$url" ]; then
  echo "The local web service did not say where it listens" >&2
  exit 1
fi
export TAVRIN_WEB_URL="$url"

# The login and game servers of online play, their data beside the web service's.
server_dir="$data_dir/gameserver"
mkdir -p "$server_dir"
server_line="$(mktemp)"
./build/release/tools/gameserver/tavrin-gameserver --login-port 0 --game-port 0 --web "$url" \
  --data "$server_dir" >"$server_line" 2>>"$server_dir/gameserver.log" &
game_server_pid=$!
for _ in $(seq 1 100); do
  if grep -q '^login on ' "$server_line"; then
    break
  fi
  if ! kill -0 "$game_server_pid" 2>/dev/null; then
    echo "The game server did not start; see $server_dir/gameserver.log" >&2
    exit 1
  fi
  sleep 0.1
done
login_address="$(sed -n 's/^login on \([^ ]*\) game on .*/\1/p' "$server_line" | head -n 1)"
if [ -z "$login_address" ]; then
  echo "The game server did not say where it listens" >&2
  exit 1
fi
export TAVRIN_LOGIN_SERVER="$login_address"
status=0
"$game" "$@" || status=$?
exit "$status"
