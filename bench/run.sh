#!/usr/bin/env bash
# Builds every benchmark program in an optimised build and prints the ratios they report as one
# table (lower is better). The benchmarks are figures to compare on one machine, not tests.
#
#   bench/run.sh [extra Google Benchmark flags...]
#
# PIVRA_BENCH_BUILD      build folder (default build-bench)
# PIVRA_BENCH_REPEAT     repetitions of each benchmark; the ratios use their medians (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${PIVRA_BENCH_BUILD:-build-bench}
repeat=${PIVRA_BENCH_REPEAT:-5}
jobs=${PIVRA_BENCH_JOBS:-$(nproc)}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
# With the browser engine, so that the page bridge's benchmark runs too.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPIVRA_BENCHMARKS=ON -DPIVRA_WEBENGINE=ON \
  "${launcher[@]}" >/dev/null

programs=()
for source in bench/*_bench.cpp; do
  programs+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j "$jobs" --target "${programs[@]}"

export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
table=()
for program in "${programs[@]}"; do
  echo "running $program ..." >&2
  # A benchmark with its own repetition count keeps it; the others repeat as asked.
  output=$("$build/bin/$program" --benchmark_repetitions="$repeat" \
    --benchmark_report_aggregates_only=true "$@" 2>&1) || {
    echo "$output" >&2
    echo "$program failed" >&2
    exit 1
  }
  while IFS= read -r line; do
    # "ratio <what> / <against>: <value>", once the console colours are stripped
    text=${line#ratio }
    table+=("$program"$'\t'"${text%: *}"$'\t'"${text##*: }")
  done < <(sed 's/\x1b\[[0-9;]*m//g' <<<"$output" | grep '^ratio ' || true)
done

printf '\n%-20s %-72s %s\n' "program" "ratio" "value"
printf '%-20s %-72s %s\n' "-------" "-----" "-----"
for row in "${table[@]}"; do
  IFS=$'\t' read -r program what value <<<"$row"
  printf '%-20s %-72s %s\n' "$program" "$what" "$value"
done
