# shellcheck shell=bash disable=SC2154 # scenarios.sh and the platform's script set what this reads
# The program with an option, as a mod manager or a shell script runs it:
# without a display, its answer on standard output and standard error and
# its exit status, the same on every platform. Sourced by scenarios.sh, and
# so a scenario of every platform's program, each function scenario_NAME
# here the test EndToEnd.NAME. Besides the hooks that scenarios.sh names,
# the platform's script sets
#   terrain_name      the terrain file's name below the program's folder
#   texts_folder      the folder beside the program that cmake --install
#                     puts the user guide in
#   version           the project's version
#   copies_at_once    how many copies of the program it starts side by side
#   runs_under_wine   yes where the program runs under Wine, no elsewhere
# and defines
#   run_quietly ARG...     runs the program in "$host" from "$elsewhere"
#                          through "${launcher[@]}", with no display, its
#                          standard output in "$work/out", its standard
#                          error in "$work/errors" (where the platform
#                          reports a window that could not be made) and its
#                          exit status in $quiet_status
#   shown_path PATH        PATH as the program names it
#   found_path ON_DISK     how the program names the terrain file found at
#                          ON_DISK, spelt in another case than it looks for
#   make_read_only, make_writable   the terrain file made read-only in the
#                          system's own way, and writable again

# The exit statuses of the README's table.
declare -A exit_status_of=(
    [default]=0 [new]=0 [mixed]=0 [no-file]=3 [unreadable]=4 [not-recognised]=5
    [cannot-write]=6 [failed]=7
)

usage_line() {
    echo "Usage: $program_name [--status | --install | --restore | --help | --version]"
}

# put_state STATE: the terrain file made so, as the table's rows name it,
# and a copy of it as "$work/before.lcf", made before another program keeps
# it from being read: the copy's read would wait for that program.
put_state() {
    rm -f "$terrain" "$work/let-read" "$work/before.lcf"
    case $1 in
    default | new) cp "$work/$1.lcf" "$terrain" ;;
    mixed) mix default new ;;
    no_file) return 0 ;;
    unreadable | held | read_only) cp "$work/default.lcf" "$terrain" ;;
    unrecognised)
        cp "$work/default.lcf" "$terrain"
        put_byte "$(table_offsets | head -n 1)" 57
        ;;
    *) fail "no state $1" ;;
    esac
    cp "$terrain" "$work/before.lcf"
    case $1 in
    unreadable)
        # The word that the last one held the file is no longer true.
        rm -f "$work/keeper"
        keep_from_reading
        ;;
    held)
        # The last one's release, and its word that it held the file, are
        # no longer true.
        rm -f "$work/release" "$work/helper"
        hold_file
        ;;
    read_only) make_read_only ;;
    esac
}

# The file is let go after the run.
end_state() {
    case $1 in
    unreadable) let_read ;;
    held) release_file ;;
    read_only) make_writable ;;
    esac
}

# expect_answer WORD TEXT: the program printed the one line of WORD, TEXT
# and the terrain file's path, nothing on standard error, and ended with
# WORD's exit status, or with STATUS where it is given.
expect_answer() {
    local wanted
    wanted=$(printf '%s\t%s\t%s' "$1" "$2" "$shown_terrain")
    [[ $(<"$work/out") == "$wanted" && $(wc -l <"$work/out") == 1 ]] ||
        fail "printed: $(<"$work/out"), not: $wanted"
    [[ ! -s "$work/errors" ]] || fail "said on standard error: $(<"$work/errors")"
    local status=${3:-${exit_status_of[$1]}}
    ((quiet_status == status)) || fail "$1: ended with $quiet_status, not $status"
}

scenario_quiet_states() {
    # Each state of the file with each option: the word and the status line
    # printed, the exit status, and what the file holds afterwards (the data
    # set of that name, as it was, or still no file). The status line's
    # texts are the dialog's.
    install_host
    shown_terrain=$(shown_path "$terrain")
    local -A text=(
        [default]="Currently Installed - Default Orlestan"
        [new]="Currently Installed - NEW Orlestan"
        [mixed]="Switch interrupted - choose a data set"
        [no-file]="No $terrain_name beside this program"
        [unreadable]="Terrain file in use or unreadable"
        [not-recognised]="Terrain file not recognised"
    )
    local -A cannot_write=(
        [held]="Default installed - close the host to switch"
        [read_only]="Default installed - the file is read-only"
    )
    local state option word status after
    while read -r state option word status after; do
        text[cannot-write]=${cannot_write[$state]:-}
        put_state "$state"
        run_quietly "$option"
        end_state "$state"
        expect_answer "$word" "${text[$word]}" "$status"
        case $after in
        none) [[ ! -e $terrain ]] || fail "$state $option: a terrain file was made" ;;
        same) cmp -s "$terrain" "$work/before.lcf" || fail "$state $option: the file was changed" ;;
        *) file_holds "$after" || fail "$state $option: the file does not hold the $after data" ;;
        esac
        echo "$state $option: $word, exit $quiet_status"
    done <<'EOF'
default      --status   default         0  same
default      --install  new             0  new
default      --restore  default         0  same
new          --status   new             0  same
new          --install  new             0  same
new          --restore  default         0  default
mixed        --status   mixed           0  same
mixed        --install  new             0  new
mixed        --restore  default         0  default
no_file      --status   no-file         3  none
no_file      --install  no-file         3  none
no_file      --restore  no-file         3  none
unreadable   --status   unreadable      4  same
unreadable   --install  unreadable      4  same
unreadable   --restore  unreadable      4  same
unrecognised --status   not-recognised  5  same
unrecognised --install  not-recognised  5  same
unrecognised --restore  not-recognised  5  same
held         --status   cannot-write    6  same
held         --install  cannot-write    6  same
held         --restore  cannot-write    0  same
read_only    --status   cannot-write    6  same
read_only    --install  cannot-write    6  same
read_only    --restore  cannot-write    0  same
EOF
}

scenario_quiet_cannot_write() {
    # Each way of this system's that another program can make to keep a
    # switch out, as make_cannot_write lists them: --status names the data
    # set and the cause, --install refuses with it, --restore finds the
    # data set there already, and none of them writes.
    install_host
    shown_terrain=$(shown_path "$terrain")
    local way cause status passed_over=""
    while read -r way cause; do
        cp "$work/default.lcf" "$terrain"
        if ! hold_cannot_write "$way"; then
            passed_over+=" $way"
            continue
        fi
        status="Default installed - ${cannot_write_cause[$cause]}"
        run_quietly --status
        expect_answer cannot-write "$status"
        run_quietly --install
        expect_answer cannot-write "$status"
        run_quietly --restore
        expect_answer cannot-write "$status" 0
        release_cannot_write
        cmp -s "$terrain" "$work/default.lcf" || fail "$way: the file was changed"
        echo "$way: cannot-write, nothing written"
    done < <(run_tool "$make_cannot_write" list | tr -d '\r')
    [[ -z $passed_over ]] || echo "passed over:$passed_over"
}

scenario_quiet_switch_twice() {
    # A switch to the data set the file holds already writes nothing, not
    # even the same bytes again, and is a success; the first one writes as
    # a click does.
    install_host
    shown_terrain=$(shown_path "$terrain")
    trace_program
    local option word text calls
    for option in --install --restore; do
        word=new text="Currently Installed - NEW Orlestan"
        if [[ $option == --restore ]]; then
            word=default text="Currently Installed - Default Orlestan"
        fi
        run_quietly "$option"
        calls=$(switch_calls)
        [[ $calls == "write 136 sync 1 write 1 sync 1 close 1" ]] ||
            fail "the first $option made: $calls"
        run_quietly "$option"
        calls=$(switch_calls)
        expect_answer "$word" "$text"
        [[ -z $calls ]] || fail "the second $option made: $calls"
        echo "$option twice: the second wrote nothing"
    done
}

# expect_usage ARG...: the program refuses ARG: the usage line alone, on
# standard error, exit status 2, and nothing written, though a switch
# option is among ARG.
expect_usage() {
    run_quietly "$@"
    [[ ! -s "$work/out" && $(<"$work/errors") == "$(usage_line)" ]] ||
        fail "$*: printed $(<"$work/out"), said $(<"$work/errors")"
    ((quiet_status == 2)) || fail "$*: ended with $quiet_status"
    file_holds default || fail "$*: the file was changed"
}

scenario_quiet_usage() {
    install_host
    expect_usage --bogus
    expect_usage -h
    expect_usage "/?"
    expect_usage "$terrain"
    expect_usage ""
    expect_usage --INSTALL
    expect_usage --install=yes
    expect_usage --install --restore
    expect_usage --restore --install
    expect_usage --status --install
    expect_usage --install --install
    expect_usage --help --version
    echo "every argument refused with the usage line and exit status 2"
}

scenario_quiet_help_and_version() {
    # --version and --help answer on standard output alone. --help is the
    # same text wherever the program stands and whatever it finds there,
    # which is --status's to tell, in lines of 79 characters at most; under
    # Wine it says that a Linux program holding the file does not count, and
    # names the Linux program.
    install_host
    run_quietly --version
    [[ $(<"$work/out") == "Vantrel $version" && ! -s "$work/errors" && $quiet_status == 0 ]] ||
        fail "--version printed $(<"$work/out"), said $(<"$work/errors"), ended with $quiet_status"
    run_quietly --help
    [[ ! -s "$work/errors" && $quiet_status == 0 ]] ||
        fail "--help said $(<"$work/errors"), ended with $quiet_status"
    cat "$work/out"
    cp "$work/out" "$work/help"
    [[ $(head -n 1 "$work/help") == "$(usage_line)" ]] || fail "--help does not begin with the usage line"
    local wide
    wide=$(awk 'length($0) > 79' "$work/help")
    [[ -z $wide ]] || fail "--help has lines wider than 79 characters: $wide"
    ! grep -qF "$(basename "$host")" "$work/help" || fail "--help names the program's folder"
    if [[ $runs_under_wine == yes ]]; then
        if ! grep -qF "Under Wine" "$work/help" || ! grep -qw vantrel "$work/help"; then
            fail "--help under Wine does not point to the Linux program"
        fi
    else
        ! grep -qF "Wine" "$work/help" || fail "--help speaks of Wine"
    fi

    # The same from another folder, with the file in another state and
    # case, or with none and a guide beside the program.
    mv "$host/terrains" "$host/Terrains"
    mv "$host/Terrains/qtv7eur.lcf" "$host/Terrains/QTV7EUR.LCF"
    cp "$work/new.lcf" "$host/Terrains/QTV7EUR.LCF"
    elsewhere="$work/another" && mkdir -p "$elsewhere"
    run_quietly --help
    cmp -s "$work/out" "$work/help" || fail "--help differs for a file of the new data: $(diff "$work/help" "$work/out")"
    local found
    found=$(found_path "$host/Terrains/QTV7EUR.LCF")
    run_quietly --status
    [[ $(<"$work/out") == "$(printf 'new\tCurrently Installed - NEW Orlestan\t%s' "$found")" ]] ||
        fail "--status does not name the file found: $(<"$work/out")"

    mv "$host/Terrains/QTV7EUR.LCF" "$work/away.lcf"
    mkdir "$host/$texts_folder"
    echo guide >"$host/$texts_folder/USER-GUIDE.txt"
    run_quietly --help
    cmp -s "$work/out" "$work/help" || fail "--help differs without a file: $(diff "$work/help" "$work/out")"

    quiet_out=/dev/full run_quietly --version
    ((quiet_status == 1)) || fail "a version not printed ended with $quiet_status"
}

scenario_quiet_one_folder_too_deep() {
    # The archive unpacked into the host's folder leaves the program in a
    # folder of its own there: --status says to move it up, with the word
    # and exit status of no terrain file, and no option touches the host's
    # file, which is not the one below the program's folder.
    install_host
    local unpacked="$host/vantrel-$version"
    mkdir "$unpacked"
    rm "$host/$program_name"
    host=$unpacked install_program
    local option
    for option in --status --install --restore; do
        host=$unpacked run_quietly "$option"
        shown_terrain=$(shown_path "$unpacked/$terrain_name")
        expect_answer no-file "Move $program_name up into the folder that holds terrains"
        file_holds default || fail "$option changed the host's file"
    done
    echo "one folder too deep: $(<"$work/out")"
}

scenario_quiet_no_window() {
    # No option opens a window or needs a display: with none to open, each
    # answers all the same, and standard error, where the platform reports a
    # window it could not make, says nothing of one. Without an option the
    # dialog, in the same place, fails for want of a display.
    install_host
    local option
    for option in --status --install --restore --help --version --bogus; do
        run_quietly "$option"
        [[ -s "$work/out" || -s "$work/errors" ]] || fail "$option: no answer"
        ! grep -qiE 'window|display' "$work/errors" || fail "$option: $(<"$work/errors")"
        ((quiet_status == 0 || quiet_status == 2)) || fail "$option: ended with $quiet_status"
    done
    run_quietly
    [[ $quiet_status != 0 && $(<"$work/errors") =~ window|display ]] ||
        fail "without an option the program did not want a display: ended with $quiet_status"
    echo "without an option: exit $quiet_status, $(<"$work/errors")"
}

# run_copy OUT ARG...: the program run as run_quietly runs it, in the
# background beside others, its answer in OUT and its exit status in
# OUT.status; the background process added to copy_pids.
run_copy() {
    local out=$1
    shift
    (
        quiet_out=$out run_quietly "$@"
        echo "$quiet_status" >"$out.status"
    ) &
    copy_pids+=($!)
}

# answer_of OUT: the word, the text and the exit status of a copy's answer,
# apart by tabs, as a copy's line ends on its platform.
answer_of() {
    printf '%s\t%s\n' "$(cut -f 1,2 "$1" | tr -d '\r')" "$(<"$1.status")"
}

# reads_until_switched NAME: --status in a loop until "$work/switched" is
# there, or the test is over, each answer in "$work/NAME.N".
reads_until_switched() {
    local read=0
    while [[ -d $work && ! -e $work/switched ]]; do
        quiet_out="$work/$1.$read" run_quietly --status
        echo "$quiet_status" >"$work/$1.$read.status"
        read=$((read + 1))
    done
}

scenario_quiet_copies_side_by_side() {
    # Copies of the program take turns at the file, each look and each
    # switch in a turn of its own: none counts another as the host, and
    # none reads another's switch half done. Each row starts COPIES copies
    # of --status at once, or READERS copies each reading in a loop beside
    # one that makes SWITCHES switches, to the new data and back in turn:
    # every switch succeeds, and every read finds one whole data set.
    install_host
    local default new
    default=$(printf 'default\tCurrently Installed - Default Orlestan\t0')
    new=$(printf 'new\tCurrently Installed - NEW Orlestan\t0')
    local copies readers switches copy switch answer option wanted reads copy_pids
    while read -r copies readers switches; do
        rm -f "$work"/at-once.* "$work"/reader-* "$work"/switch.* "$work/switched"
        copy_pids=()
        for ((copy = 0; copy < copies; ++copy)); do
            run_copy "$work/at-once.$copy" --status
        done
        ((copies == 0)) || wait "${copy_pids[@]}"
        for ((copy = 0; copy < copies; ++copy)); do
            answer=$(answer_of "$work/at-once.$copy")
            [[ $answer == "$default" ]] || fail "of $copies copies at once, one answered: $answer"
        done
        ((copies == 0)) || echo "$copies copies at once: each said default"

        local reader_pids=()
        for ((copy = 0; copy < readers; ++copy)); do
            reads_until_switched "reader-$copy" &
            reader_pids+=($!)
            helper_pids+=($!)
        done
        for ((switch = 0; switch < switches; ++switch)); do
            option=--install wanted=$new
            if ((switch % 2 == 1)); then
                option=--restore wanted=$default
            fi
            quiet_out="$work/switch.$switch" run_quietly "$option"
            echo "$quiet_status" >"$work/switch.$switch.status"
            answer=$(answer_of "$work/switch.$switch")
            [[ $answer == "$wanted" ]] || fail "switch $((switch + 1)), $option, answered: $answer"
        done
        touch "$work/switched"
        ((readers == 0)) || wait "${reader_pids[@]}"
        reads=0
        for answer in "$work"/reader-*.status; do
            [[ -e $answer ]] || continue
            answer=$(answer_of "${answer%.status}")
            [[ $answer == "$default" || $answer == "$new" ]] ||
                fail "a reader beside $switches switches answered: $answer"
            reads=$((reads + 1))
        done
        ((readers == 0)) || echo "$readers readers beside $switches switches: $reads reads, each whole"
    done <<EOF
$copies_at_once 0 0
0 3 12
EOF
    file_holds default || fail "the switches did not end with the default data"
}

scenario_quiet_closed_pipe() {
    # An answer into a pipe whose reader has gone is not printed: exit
    # status 1, with SIGPIPE at its default in the program, as a shell
    # leaves it, and not the end of the program by the signal. A switch is
    # made all the same: only its answer is lost.
    install_host
    # shellcheck disable=SC2034 # run_quietly reads it
    launcher=(python3 -c 'import os, signal, sys
reader, writer = os.pipe()
os.close(reader)
os.dup2(writer, 1)
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
os.execvp(sys.argv[1], sys.argv[1:])')
    local option
    for option in --status --install --help --version; do
        quiet_out=/dev/null run_quietly "$option"
        ((quiet_status == 1)) || fail "$option into a closed pipe ended with $quiet_status"
        echo "$option into a closed pipe: exit 1"
    done
    file_holds new || fail "--install into a closed pipe did not switch"
}
