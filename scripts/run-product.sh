#!/usr/bin/env bash
# Installs what is missing, builds the product and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=${KESTRUNE_BUILD_DIR:-build}
cmake -S . -B "$build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build/release" --parallel "$(nproc)" --target kestrune_smoke_check
"$build/release/app/smoke/kestrune_smoke_check"
