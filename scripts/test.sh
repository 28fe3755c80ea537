#!/usr/bin/env bash
# Sets everything up, builds and runs all tests. With CI=true warnings are
# errors and the tests run a second time under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"

export QT_QPA_PLATFORM=offscreen
"$root/scripts/build.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j2

if [ "${CI:-}" = "true" ]; then
    BUILD_TYPE=Debug "$root/scripts/build.sh" "$root/build-sanitize" -DKEGUI_SANITIZE=ON -DKEGUI_BENCH=OFF
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir "$root/build-sanitize" --output-on-failure -j2
fi
