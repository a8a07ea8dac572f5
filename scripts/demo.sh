#!/usr/bin/env bash
# Builds the library and starts the demo host: the stand-in store server and a store page in the
# real browser engine. Pass --headless to run the page's scripted scenario and exit.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)" --target pivra-demo
exec build/bin/pivra-demo "$@"
