#!/usr/bin/env bash
# Builds and starts the program's window. Without a display, ostrel says so and points to
# ostrel-cli, the command-line front end.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/ostrel "$@"
