#!/usr/bin/env bash
# Builds everything and runs every test. With CI=true the format and cppcheck are checked first,
# warnings are errors, the tests run a second time in an AddressSanitizer and
# UndefinedBehaviorSanitizer build, and every fuzz program runs for PIVRA_FUZZ_SECONDS (30) from
# the seeds in fuzz/corpus; a crash, sanitizer report or leak fails the run.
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

# Each test program once more as a whole, outside CTest: its cases must not lean on a fresh process.
run_programs_whole() {
  local dir=$1 failed=0
  local programs=("$dir"/bin/*test)
  printf '%s\n' "${programs[@]}" | xargs -P "$jobs" -I{} sh -c \
    'log="$1.whole.log"; if timeout 600 "$1" > "$log" 2>&1; then :; else echo "FAILED when run whole: $1"; tail -n 40 "$log"; exit 1; fi' _ {} \
    || failed=1
  [ "$failed" = 0 ] && echo "${#programs[@]} passed, 0 failed: test programs run whole"
  return "$failed"
}

# Installs the library and builds the consumer example against the installed package.
build_consumer() {
  local dir=$1 prefix="$PWD/$1/install"
  rm -rf "$prefix" "$dir/consumer"
  cmake --install "$dir" --prefix "$prefix" > /dev/null
  # The test-control library is a run-time file of the stand-ins only: no headers, no package target.
  if [ -e "$prefix/include/pivra/control" ] || grep -rqs 'pivra::pivracontrol' "$prefix/lib/cmake/pivra"; then
    echo "the installed package carries the test-control library"
    return 1
  fi
  cmake -S examples/consumer -B "$dir/consumer" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" > /dev/null
  cmake --build "$dir/consumer"
  "$dir/consumer/pivra_consumer"
}

# Every C++ file of the tree is as .clang-format writes it.
check_format() {
  local files
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
  clang-format --dry-run --Werror "${files[@]}"
  echo "format: ${#files[@]} files as .clang-format writes them"
}

# The library, the stand-ins and the demo pass cppcheck's warning, performance and portability
# checks. A finding that is intended is suppressed on its line, with the reason.
check_cppcheck() {
  cppcheck --library=qt --std=c++17 --enable=warning,performance,portability --inline-suppr \
    --suppress=missingIncludeSystem --error-exitcode=1 --quiet -j "$jobs" -I src -I platform src platform demo
  echo "cppcheck: no findings in src, platform and demo"
}

export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu

if [ "${CI:-}" = "true" ]; then
  check_format
  check_cppcheck
fi
bash scripts/check-layers.sh

run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
run_programs_whole build
build_consumer build

if [ "${CI:-}" = "true" ] || [ "${PIVRA_SANITIZE:-}" = "1" ]; then
  # The browser engine does not run under the sanitizers; its tests run in the first build.
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DPIVRA_SANITIZE=ON -DPIVRA_WEBENGINE=OFF -DPIVRA_BENCHMARKS=OFF
  # Whole programs too: what one case leaves running shows up as a leak only at the program's end.
  run_programs_whole build-asan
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
