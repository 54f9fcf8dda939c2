# shellcheck shell=bash
# The dialog as the tests that read it from outside describe it, on every
# platform, and as each platform's reader prints it: a line for each control
# in tab order, its caption and, for a button, whether it is enabled and has
# the keyboard; then how many other windows of the program are on the screen
# (an error box would be one).
#   label "Currently Installed - Default Orlestan"
#   button "Restore default original data for Orlestan area" disabled
#   button "Install new data for Orlestan area" enabled focused
#   button "Close" enabled
#   other windows 0

# described STATUS RESTORE INSTALL FOCUS: the dialog with STATUS in its
# label, each switch button enabled or disabled as RESTORE and INSTALL say,
# and FOCUS (restore, install or close) focused.
described() {
    local -A focused=([restore]="" [install]="" [close]="")
    focused[$4]=" focused"
    printf '%s\n' "label \"$1\"" \
        "button \"Restore default original data for Orlestan area\" $2${focused[restore]}" \
        "button \"Install new data for Orlestan area\" $3${focused[install]}" \
        "button \"Close\" enabled${focused[close]}" "other windows 0"
}
