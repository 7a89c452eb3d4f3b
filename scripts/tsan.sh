#!/usr/bin/env bash
# Builds the rider and world tests and the race simulator with ThreadSanitizer in build/tsan and
# runs what rides the session worker on its own thread: the rider passes, a race on the test map
# from loading to the quit, and a whole race of a full field (150 riders, fast-forwarded as the
# in-race fast-forward does) from the line-up to the podium. Any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${TSAN_JOBS:-$(nproc)}
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TSAN=ON \
    -DTAVRIN_BENCH=OFF -DTAVRIN_FUZZ=OFF "${launcher[@]}" >/dev/null
cmake --build build/tsan -j "$jobs" --target test_riders test_world racesim
TAVRIN_CONTENT_DIR="$PWD/content" TAVRIN_BLUETOOTH=simulated \
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
    build/tsan/tests/test_riders --gtest_filter='RiderWorkerThread.*:RiderWorker.*'
TAVRIN_CONTENT_DIR="$PWD/content" TAVRIN_BLUETOOTH=simulated \
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
    build/tsan/tests/test_world --gtest_filter='WorkerRace.*:SessionWorker.*'
TAVRIN_CONTENT_DIR="$PWD/content" TAVRIN_BLUETOOTH=simulated \
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 ${TSAN_OPTIONS:-}" \
    build/tsan/tools/racesim/racesim --threaded --time-scale 20 --riders 150 \
    --route RidersParadise-Short --seed 1
