#!/usr/bin/env bash
# Starts one edition's standalone application: a (edition A, KestruneBass, the default), b
# (QuorvaleBass), c (MarluneBass) or d (CindralBass). Installs what is missing, builds the
# application and the factory folder, installs the folder into a prefix inside the build folder (no
# root needed) and starts the application with that prefix's share folder first in XDG_DATA_DIRS.
# Without a display it runs the headless smoke check (the first run of every edition) instead. A
# start after one that changed nothing builds nothing and copies nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

usage()
{
    echo "usage: scripts/run-product.sh [a|b|c|d]   (the edition whose application starts; a when none is given)" >&2
    exit 2
}

[ $# -le 1 ] || usage
case "${1:-a}" in
    a) edition=a name=KestruneBass ;;
    b) edition=b name=QuorvaleBass ;;
    c) edition=c name=MarluneBass ;;
    d) edition=d name=CindralBass ;;
    *) usage ;;
esac

scripts/setup.sh

build=${KESTRUNE_BUILD_DIR:-build}
release="$build/release"
cmake -S . -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release
prefix="$(cd "$release" && pwd)/prefix"
if [ -n "${DISPLAY:-}" ]; then
    targets=("standalone_$edition")
else
    targets=(kestrune_smoke_check)
fi
cmake --build "$release" --parallel "$(nproc)" --target "${targets[@]}" factory_folder
# The install copies only what changed, keeping the files' times; a file it no longer lays down (a
# device the build no longer writes) must not linger. It lists every file it looks at, so its
# report is shown only when it fails.
if ! installed=$(cmake --install "$release" --component factory --prefix "$prefix" 2>&1); then
    printf '%s\n' "$installed" >&2
    echo "the factory folder could not be installed into $prefix" >&2
    exit 1
fi
factory="$prefix/share/Vashtrel/Factory"
manifest="$release/install_manifest_factory.txt"
if [ -d "$factory" ] && [ -f "$manifest" ]; then
    find "$factory" -type f | { grep -vxFf "$manifest" || true; } | while IFS= read -r stale; do rm -f -- "$stale"; done
    find "$factory" -mindepth 1 -type d -empty -delete
fi
export XDG_DATA_DIRS="$prefix/share:${XDG_DATA_DIRS:-/usr/local/share:/usr/share}"

if [ -z "${DISPLAY:-}" ]; then
    echo "no display: running the headless smoke check; use xvfb-run or set DISPLAY to start the application"
    exec "$release/app/smoke/kestrune_smoke_check" "$release/first-run"
fi
exec "$release/standalone/$name"
