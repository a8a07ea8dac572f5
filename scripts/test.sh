#!/usr/bin/env bash
# Builds everything and runs every test. With CI=true warnings are errors and the tests run a
# second time in an AddressSanitizer and UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh

jobs=$(nproc)
werror=OFF
[ "${CI:-}" = "true" ] && werror=ON

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DPIVRA_WERROR=$werror "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 180)
}

export QT_QPA_PLATFORM=offscreen

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo

if [ "${CI:-}" = "true" ] || [ "${PIVRA_SANITIZE:-}" = "1" ]; then
  # The browser engine does not run under the sanitizers; its tests run in the first build.
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPIVRA_SANITIZE=ON -DPIVRA_WEBENGINE=OFF -DPIVRA_BENCHMARKS=OFF
fi
