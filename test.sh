#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (Debug, ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh
# The sources changed on this branch keep to .clang-format.
./scripts/check-format.sh
jobs=$(nproc)
# The compiler cache, when there is one, is shared by every checkout of this machine.
launcher=()
if command -v ccache >/dev/null; then
    export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(cd .. && pwd)} CCACHE_NOHASHDIR=1
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
