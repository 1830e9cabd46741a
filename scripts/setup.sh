#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build, run and test the product.
# Idempotent: when everything is present it only checks and returns within a second or two.
set -euo pipefail

packages=(
    # toolchain
    build-essential cmake ninja-build ccache pkg-config lld clang-14 libclang-rt-14-dev clang-format-14
    # framework and its system libraries
    juce-modules-source libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
    libfreetype-dev libfontconfig1-dev libasound2-dev libjack-jackd2-dev libcurl4-openssl-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libgl-dev
    # engine libraries
    libeigen3-dev nlohmann-json3-dev libwebp-dev libopus-dev libopusfile-dev libopusenc-dev
    # tests, benchmarks, headless editors and plug-in checks
    googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth x11-utils libxtst-dev libgl1-mesa-dri libglx-mesa0
    # a window manager on the virtual screen, for the tests of full screen as window managers answer it
    openbox
    lilv-utils liblilv-dev
    # a private JACK server with its dummy driver and its port lister, for the applications' JACK test
    jackd2
    python3-numpy
    # fonts
    fonts-b612 fonts-dejavu-core
)
# npm delivers pffft's sources and a font; a machine may already carry node with its own npm
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -q
    "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
