#!/usr/bin/env bash
# Builds the project with AddressSanitizer and UBSan and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD=${KEMORA_TEST_BUILD:-build-test}
JOBS=${JOBS:-$(nproc)}
# Line tables only (-g1): sanitizer reports keep file and line. Sources are
# compiled in batches (KEMORA_UNITY), which takes well under half the CPU time
# of one compile per file: what keeps the build inside a small machine's time.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DKEMORA_SANITIZE=ON -DKEMORA_TESTS=ON -DKEMORA_UNITY=ON
cmake --build "$BUILD" -j "$JOBS"
cd "$BUILD"
ctest --output-on-failure -j "$JOBS" "$@"
