# shellcheck shell=bash
# Drives C: for the shell tests of the built programs. Drive C: is the
# directory of the executables, so each test makes one of its own: copies of
# the programs with the test's catalogue beside them. Sourced by
# tests/e2e/lib.sh and tests/tmux/lib.sh; BIN and SRC name the build and
# source trees.
#
#   drive_c DIR PROGRAM...          DIR made, with copies of the PROGRAMs from BIN
#   sample_drive_c DIR PROGRAM...   the same, with the sample catalogue as the
#                                   build stages it (lor.ini and catalog/),
#                                   without the build machine's manual pages
#                                   and package documents
#                                   (either ends the script when it fails: the
#                                   test has nothing to run on)
#   pack FILE                       a database file from standard input, an
#                                   entry a line: Name TAB Description TAB File TAB Type
#   unpack FILE                     its count, then its entries as pack takes
#                                   them (an error shows in the text)
#   pack_history FILE               a history file from standard input (the
#                                   lines of tests/support/lor_pack.py history)
#   logging_tools DIR LOG           DIR/logview and DIR/logedit, which add a
#                                   line "view ARGS" or "edit ARGS" to LOG

drive_c() {
  local dir=$1 program
  shift
  mkdir -p "$dir" || exit 1
  for program in "$@"; do
    cp "$BIN/$program" "$dir/" || exit 1
  done
}

sample_drive_c() {
  drive_c "$@"
  cp "$BIN/sample.stage/lor.ini" "$1/" && cp -R "$BIN/sample.stage/catalog" "$1/" || exit 1
}

pack() { python3 "$SRC/tests/support/lor_pack.py" db-pack "$1"; }
unpack() { python3 "$SRC/tests/support/lor_pack.py" db-unpack "$1" 2>&1; }
pack_history() { python3 "$SRC/tests/support/lor_pack.py" history "$1"; }

logging_tools() {
  local dir=$1 log=$2 tool
  for tool in view edit; do
    printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$tool" "$log" >"$dir/log$tool"
    chmod +x "$dir/log$tool"
  done
}
