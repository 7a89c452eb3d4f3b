#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (Debug, ASan + UBSan) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup-deps.sh
# The sources changed on this branch keep to .clang-format.
./scripts/check-format.sh
jobs=$(nproc)
# The compiler cache, when there is one, speeds a second run of the same checkout. Its keys
# hold the checkout's own paths, so two checkouts never share an object built from other headers.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    # Sources built with a precompiled header are cached only with these two allowances.
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
fi
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON "${launcher[@]}" >/dev/null
cmake --build build/test -j "$jobs"
cd build/test
ctest --output-on-failure -j "$jobs" "$@"
