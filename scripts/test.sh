#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
ctest --test-dir build --output-on-failure -j"$(nproc)"
# The Python package, where it was built (pybind11-dev present): Debian's python3 and pytest.
if [ -d build/python/ostrel ]; then
  /usr/bin/python3 -m pytest -q -p no:cacheprovider tests/python
fi
