#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running Quorvel
# need, but only those that are missing. Uses sudo when not run as root.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-base-private-dev libgl-dev
    qt6-tools-dev libqt6opengl6-dev
    qt6-l10n-tools qt6-translations-l10n
    libbenchmark-dev
    libtbb-dev
    fonts-dejavu-core
    desktop-file-utils
    qt6-svg-dev
    python3
    dpkg-dev lintian appstream file binutils
    xvfb xauth
    e2fsprogs mount
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi
"${as_root[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
