#!/usr/bin/env bash
# install-deps.sh [run|test]: installs the Debian packages that a purpose
# needs, and only the ones that are missing, so that it is cheap to run
# before every build. "run" is what building the Linux program takes (the
# accessibility bridge's headers among it: the program is built against
# them, and loads the libraries only where they are installed);
# "test" (the default) adds the tests, the benchmarks, the release archives
# and the Windows cross build with Wine to run it (about 1 GB more).
set -euo pipefail

purpose=${1:-test}
run_packages=(
    cmake make g++ pkg-config
    libfltk1.3-dev fonts-dejavu-core
    libx11-dev libxcursor-dev libxinerama-dev libxft-dev libxrender-dev libxfixes-dev libxext-dev
    libfontconfig-dev
    libatk1.0-dev libatk-bridge2.0-dev libglib2.0-dev libdbus-1-dev
)
test_packages=(
    libgtest-dev googletest libbenchmark-dev
    xvfb xdotool x11-utils libxtst-dev zip unzip git strace jq help2man man-db
    bindfs ntfs-3g e2fsprogs
    at-spi2-core dbus-daemon python3-pyatspi orca speech-dispatcher openbox
    g++-mingw-w64-i686 binutils-mingw-w64-i686 imagemagick icoutils
    wine wine32:i386
    clang-format clang-tidy shellcheck
)
case $purpose in
run) packages=("${run_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: install-deps.sh [run|test]" >&2
    exit 2
    ;;
esac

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
if [[ " ${missing[*]} " == *":i386 "* ]] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${as_root[@]}" dpkg --add-architecture i386
fi
"${as_root[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq "${missing[@]}"
