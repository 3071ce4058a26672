#!/usr/bin/env bash
# Builds and starts the program. Until the window exists this runs the engine benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/bench/ostrel-bench --engine "$@"
