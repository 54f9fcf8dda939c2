#!/usr/bin/env bash
# What tools/install-deps.sh asks apt for on a machine that has nothing yet:
# for "run", the Linux program's build and no Wine, MinGW, i386 architecture
# or test library; for "test", all of those as well.
#
# Stand-ins for dpkg-query (nothing is installed), dpkg, apt-get and id (root)
# on the PATH record what the script asks for, so nothing is installed.
set -euo pipefail
script=$(cd "$(dirname "$0")/../../tools" && pwd)/install-deps.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/bin"
for command in dpkg apt-get; do
    # shellcheck disable=SC2016 # $* and $ASKED are the stand-in's own, expanded when it runs
    printf '#!/bin/sh\necho "%s $*" >>"$ASKED"\n' "$command" >"$work/bin/$command"
done
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$work/bin/id"
chmod +x "$work/bin/"*

failures=0
check() {
    echo "FAIL: install-deps.sh $purpose: $*" >&2
    failures=$((failures + 1))
}
# purpose | packages it must install | packages it must not | adds i386 or not
while read -r purpose wanted unwanted i386; do
    export ASKED=$work/asked-$purpose
    PATH=$work/bin:$PATH "$script" "$purpose" >/dev/null
    installed=" $(grep '^apt-get install' "$ASKED" | cut -d' ' -f5-) "
    for package in ${wanted//,/ }; do
        [[ "$installed" == *" $package "* ]] || check "does not install $package"
    done
    for package in ${unwanted//,/ }; do
        [[ "$installed" != *" $package "* ]] || check "installs $package"
    done
    added=no
    grep -q '^dpkg --add-architecture i386$' "$ASKED" && added=yes
    [[ $added == "$i386" ]] || check "adds the i386 architecture: $added"
done <<'CASES'
run  cmake,g++,libfltk1.3-dev,libxft-dev  wine,wine32:i386,g++-mingw-w64-i686,icoutils,libgtest-dev,libbenchmark-dev,xvfb  no
test cmake,libfltk1.3-dev,wine,wine32:i386,g++-mingw-w64-i686,imagemagick,icoutils,libgtest-dev,xvfb,zip,jq  -  yes
CASES
[[ $failures -eq 0 ]] || exit 1
echo "install-deps.sh asks for what each purpose needs"
