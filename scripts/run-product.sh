#!/usr/bin/env bash
# Installs what is missing, builds the product and its factory folder, installs the folder into a
# prefix inside the build folder (no root needed) and runs the product's first run with that
# prefix's share folder first in XDG_DATA_DIRS.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=${KESTRUNE_BUILD_DIR:-build}
release="$build/release"
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release
prefix="$(cd "$release" && pwd)/prefix"
cmake --build "$release" --parallel "$(nproc)" --target kestrune_smoke_check factory_folder
rm -rf "$prefix/share/Vashtrel/Factory" # a device the build no longer writes must not linger
cmake --install "$release" --component factory --prefix "$prefix"
XDG_DATA_DIRS="$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" \
    "$release/app/smoke/kestrune_smoke_check" "$release/first-run"
