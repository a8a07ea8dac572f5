#!/usr/bin/env bash
# Builds everything and runs every test. With CI=true warnings are errors, the tests run a
# second time in an AddressSanitizer and UndefinedBehaviorSanitizer build, and every fuzz program
# runs for PIVRA_FUZZ_SECONDS (30) from the seeds in fuzz/corpus; a crash, sanitizer report or
# leak fails the run.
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

if [ "${CI:-}" = "true" ] || [ "${PIVRA_FUZZ:-}" = "1" ]; then
  fuzzers=()
  for f in fuzz/*_fuzz.cpp; do fuzzers+=("$(basename "$f" .cpp)"); done
  cmake -S . -B build-fuzz -G Ninja -DPIVRA_WERROR=$werror -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIVRA_FUZZ=ON -DPIVRA_SANITIZE=ON -DPIVRA_WEBENGINE=OFF -DPIVRA_BENCHMARKS=OFF
  cmake --build build-fuzz -j "$jobs" --target "${fuzzers[@]}"
  mkdir -p build-fuzz/artifacts
  for fuzzer in "${fuzzers[@]}"; do
    # New inputs go to a scratch folder; the seeds in the repository stay as they are.
    corpus=$(mktemp -d)
    echo "fuzzing $fuzzer for ${PIVRA_FUZZ_SECONDS:-30} s"
    build-fuzz/bin/$fuzzer -max_total_time="${PIVRA_FUZZ_SECONDS:-30}" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix=build-fuzz/artifacts/$fuzzer- "$corpus" fuzz/corpus
    rm -rf "$corpus"
  done
fi
