#!/usr/bin/env bash
# Installs what the build and the tests need on Debian 12. Safe to run again;
# says nothing when everything is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache git
    juce-modules-source juce-tools
    libmbedtls-dev picojson-dev
    libgtest-dev libgmock-dev googletest
    libasound2-dev libjack-jackd2-dev
    libflac-dev libvorbis-dev libogg-dev
    libfreetype-dev libfontconfig1-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev libgl-dev
    xvfb xauth matchbox-window-manager openbox x11-utils x11-xserver-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then sudo="sudo"; else
        echo "setup: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2
        exit 1
    fi
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
if ! $sudo apt-get update -qq; then
    echo "setup: 'apt-get update' failed; check the network and the apt sources" >&2
    exit 1
fi
if ! $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/tmp/fenk-setup-apt.log 2>&1; then
    echo "setup: installing packages failed; the last lines of apt's output:" >&2
    tail -n 20 /tmp/fenk-setup-apt.log >&2
    for p in "${missing[@]}"; do
        if ! apt-cache show "$p" >/dev/null 2>&1; then
            echo "setup: the package '$p' is not available from the configured apt sources" >&2
        fi
    done
    exit 1
fi
