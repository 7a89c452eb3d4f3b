#!/usr/bin/env bash
# Checks that the web service loads the game's records and nothing of the game above them:
# no window, drawing, sound, collision or Bluetooth library, directly or through another. The
# database clients (SQLite and PostgreSQL's libpq) are its own.
set -euo pipefail
service=$1
libraries=$(ldd "$service")
echo "$libraries"
refused='libSDL2|libGL|libEGL|libepoxy|libvorbis|libogg|libasound|libpulse|libsdbus|libsystemd|libBullet|libLinearMath|libgame_sim|libgame_ui|libengine_physics|libengine_audio|libengine_bluetooth|libengine_desktop'
if found=$(grep -E "$refused" <<<"$libraries"); then
    echo "the web service loads libraries it must not:" >&2
    echo "$found" >&2
    exit 1
fi
grep -q 'libgame_data' <<<"$libraries" || { echo "the web service does not load the records library" >&2; exit 1; }
grep -q 'libpq' <<<"$libraries" || { echo "the web service does not load PostgreSQL's client" >&2; exit 1; }
echo "the web service loads the records, the engine core and its database clients alone"
