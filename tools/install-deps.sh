#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and only the
# ones that are missing, so that it is cheap to run before every build.
set -euo pipefail

packages=(
    cmake make g++ pkg-config
    libgtest-dev googletest libbenchmark-dev
    libfltk1.3-dev xvfb xdotool x11-utils
    libx11-dev libxtst-dev fonts-dejavu-core
    libxcursor-dev libxinerama-dev libxft-dev libxrender-dev libxfixes-dev libxext-dev
    libfontconfig-dev zip
    g++-mingw-w64-i686 binutils-mingw-w64-i686
    wine wine32:i386
    clang-format clang-tidy shellcheck
)

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -eq 0 ]]; then
    as_root=()
elif command -v sudo >/dev/null; then
    as_root=(sudo)
else
    echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
    exit 1
fi

echo "install-deps: installing ${missing[*]}"
# wine32 is an i386 package.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
