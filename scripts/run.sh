#!/usr/bin/env bash
# Builds Quorvel and starts it with its sample outlines.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup-debian.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build/release -j "$(nproc)" --target quorvel

program=build/release/bin/quorvel
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Quorvel is built, but there is no display to show its window on."
    echo "To run it on a virtual screen instead:"
    echo "    xvfb-run -a $program"
    exit 1
fi
exec "$program"
