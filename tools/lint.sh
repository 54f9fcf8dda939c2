#!/usr/bin/env bash
# lint.sh BUILD: the checks every change passes, over the files git knows
# (committed or new, not ignored). Reports every finding and fails if there
# was one.
#  - format: every C++ file is as .clang-format has it;
#  - platform: no portable C++ file holds #if (#pragma once is no #if). The
#    platform folders, where CMake picks what is built, are each folder of
#    os/ and of forms/, and the folder of tests/ named after one of them;
#    everything else is portable;
#  - scripts: shellcheck over every shell script;
#  - tidy: clang-tidy (.clang-tidy) over the project's own files in BUILD's
#    compile_commands.json, each file once however many of its targets
#    compile it, JOBS (default: every core) at a time. It needs BUILD
#    configured, not built: none of those files includes what a build makes.
set -euo pipefail

build=$(realpath "${1:?usage: lint.sh BUILD}")
jobs=${JOBS:-$(nproc)}
cd "$(dirname "$0")/.."

failed=()
check() {
    echo "lint: $1"
    "check_$1" || failed+=("$1")
}

mapfile -t cxx_files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h')

check_format() {
    clang-format --dry-run -Werror "${cxx_files[@]}"
}

check_platform() {
    local folder platform=()
    for folder in os/*/ forms/*/; do
        folder=${folder%/}
        platform+=("$folder/")
        [[ -d tests/${folder#*/} ]] && platform+=("tests/${folder#*/}/")
    done
    local file found=0
    for file in "${cxx_files[@]}"; do
        local prefix portable=1
        for prefix in "${platform[@]}"; do
            [[ $file == "$prefix"* ]] && portable=0
        done
        if ((portable)) && grep -nHE '^\s*#\s*(if|elif|else|endif)' "$file"; then
            found=1
        fi
    done
    ((found == 0)) || echo "lint: portable files hold #if; platform code belongs in: ${platform[*]}"
    ((found == 0))
}

check_scripts() {
    local file scripts=()
    while IFS= read -r file; do
        if [[ $file == *.sh ]] || head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b'; then
            scripts+=("$file")
        fi
    done < <(git ls-files --cached --others --exclude-standard)
    # -x follows what a script sources, from this folder.
    shellcheck -x "${scripts[@]}"
}

check_tidy() {
    # Only the project's own sources: not what the build generates.
    local own
    own="^$(pwd)/($(git ls-files -- '*.cpp' | cut -d/ -f1 | sort -u | paste -sd'|'))/"
    # clang-tidy checks a file once for each of its entries in the
    # database: a source that two targets compile keeps the first one.
    local once
    once=$(mktemp -d)
    jq 'unique_by(.file)' "$build/compile_commands.json" >"$once/compile_commands.json"
    local output status=0
    output=$(run-clang-tidy -quiet -p "$once" -j "$jobs" "$own" 2>&1) || status=$?
    rm -rf "$once"
    ((status == 0)) || {
        echo "$output"
        return 1
    }
    # run-clang-tidy passes when clang-tidy only warns.
    if grep -E '(warning|error): ' <<<"$output"; then
        return 1
    fi
}

check format
check platform
check scripts
check tidy

if ((${#failed[@]})); then
    echo "lint: failed: ${failed[*]}" >&2
    exit 1
fi
echo "lint: clean"
