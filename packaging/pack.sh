#!/usr/bin/env bash
# pack.sh ARCHIVE FOLDER SOURCE STRIP PROGRAM TEXT...: makes the release
# archive ARCHIVE, a .tar.gz or a .zip by its name, of one folder FOLDER that
# holds PROGRAM, stripped by STRIP, and the TEXTs. The same files give
# the same bytes wherever, by whomever and whenever they are packed: names in
# byte order, owned by root, writable by the owner only, every time that of
# SOURCE's last commit (or SOURCE_DATE_EPOCH, when it is set), the time in
# the Windows program's header included, and no time of the packing itself.
# The folder is staged beside ARCHIVE, in stage/, and left there.
set -euo pipefail

archive=$1 folder=$2 source=$3 strip=$4 program=$5
shift 5

if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
    SOURCE_DATE_EPOCH=$(git -C "$source" log -1 --format=%ct 2>/dev/null) || {
        echo "pack.sh: $source is no git checkout: set SOURCE_DATE_EPOCH" >&2
        exit 1
    }
fi
# strip writes it into a Windows program's header in place of the present time.
export SOURCE_DATE_EPOCH

stage=$(dirname "$archive")/stage
rm -rf "$stage" "$archive"
mkdir -p "$stage/$folder"
"$strip" -o "$stage/$folder/$(basename "$program")" "$program"
cp "$@" "$stage/$folder/"

chmod -R u=rwX,go=rX "$stage/$folder"
find "$stage/$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
case $archive in
*.tar.gz)
    tar --create --file=- --directory="$stage" --format=gnu --sort=name \
        --owner=0 --group=0 --numeric-owner --mtime="@$SOURCE_DATE_EPOCH" "$folder" |
        gzip -9 --no-name >"$archive"
    ;;
*.zip)
    # zip records local times, and owners and further times unless -X.
    (cd "$stage" && find "$folder" | LC_ALL=C sort | TZ=UTC0 zip -q -9 -X "$archive" -@)
    ;;
*)
    echo "pack.sh: no format for $archive" >&2
    exit 1
    ;;
esac
