#!/usr/bin/env bash
# The browser in a real terminal: walking down two levels and back, opening a
# page with the viewer run directly and through lor's hand-off, Alt X deep
# down and a later -i starting there, -t opening the browser at a topic, and
# -f without a string bringing up the search dialog.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19 lor
# Four levels: lor.ini > Docs > Guides > Deep.
alpha_docs_zeta "$c/lor.ini"
pack "$c/docs.lor" <<EOF
Guides${T}How-to guides${T}guides.lor${T}0
Intro${T}Getting started${T}intro.txt${T}1
Notes${T}Release notes${T}notes.txt${T}1
EOF
pack "$c/guides.lor" <<EOF
Deep${T}Further down${T}deep.lor${T}0
Howto${T}How to${T}howto.txt${T}1
EOF
pack "$c/deep.lor" <<EOF
Bottom${T}Bottom page${T}bottom.txt${T}1
EOF
for f in alpha zeta intro notes howto bottom; do echo "page $f" >"$c/$f.txt"; done
logging_tools "$c" "$log"

# Runs PROGRAM in session NAME with the log emptied, noting its exit status.
run() { # NAME [VAR=value...] -- PROGRAM WORDS...
  rm -f "$log"
  tm_run "$1" xterm-256color PATH=/usr/bin:/bin HOME="$work" "VIEWER=logview %f %i" "${@:2}"
}

# --- down two levels and back up; the bar comes back to each topic entered
s=walk
run $s -- "$c/lor19"
tm_waitfor $s "Topics List"
tm_keys $s Down Enter
tm_waitfor $s "How-to guides"
check "walk: Docs entered" "$(title $s)" "Docs"
tm_keys $s Enter
tm_waitfor $s "Further down"
check "walk: Guides entered" "$(title $s)" "Guides"
check "walk: bar on the first entry of Guides" "$(bar_row $s)" 0
tm_keys $s Escape
tm_waitfor $s "Release notes"
check "walk: back in Docs" "$(title $s)" "Docs"
check "walk: bar on Guides" "$(bar_row $s)" 0
tm_keys $s Down Down BSpace
tm_waitfor $s "Zeta page"
check "walk: back at the root" "$(title $s)" "Topics List"
check "walk: bar on Docs" "$(bar_row $s)" 1
tm_keys $s Escape
check "walk: Esc at the root ends with 0" "$(tm_status $s)" 0
tm_stop $s

# --- a page viewed with TEMP unset: the viewer runs, the screen comes back
s=view
run $s -- "$c/lor19"
tm_waitfor $s "Topics List"
tm_keys $s Down Enter
tm_waitfor $s "Release notes"
tm_keys $s Down Enter
wait_lines "$log" 1 || TM_FAILURES=$((TM_FAILURES + 1))
check "view: the viewer got the page and its description" "$(cat "$log")" \
  "view $c/intro.txt Getting started"
sleep 0.3
tm_waitfor $s "Release notes"
check "view: back in Docs" "$(title $s)" "Docs"
check "view: the bar where it was" "$(bar_row $s)" 1
tm_keys $s Down
sleep 0.2
check "view: the browser reads keys again" "$(bar_row $s)" 2
tm_keys $s M-x
check "view: exit status" "$(tm_status $s)" 0
tm_stop $s

# --- the same through lor with TEMP set: hand-off, then the resume at the
# same topic, level and record
s=handoff
run $s TEMP="$work/tmp" -- "$c/lor"
tm_waitfor $s "Topics List"
tm_keys $s Down Enter
tm_waitfor $s "Release notes"
tm_keys $s Down Down Enter
wait_lines "$log" 1 || TM_FAILURES=$((TM_FAILURES + 1))
check "handoff: the viewer ran from the batch file" "$(cat "$log")" \
  "view $c/notes.txt Release notes"
sleep 0.3
tm_waitfor $s "Release notes"
sleep 0.3
check "handoff: resumed in Docs" "$(title $s)" "Docs"
check "handoff: the bar on Notes" "$(bar_row $s)" 2
tm_keys $s Escape
tm_waitfor $s "Zeta page"
check "handoff: the level above kept its record" "$(bar_row $s)" 1
tm_keys $s Escape
check "handoff: exit status" "$(tm_status $s)" 0
check "handoff: no history file left" "$(ls "$work/tmp" | grep -ci 'lor.hst')" 0
tm_stop $s

# --- Alt X at depth 3; the next browser run of the same start opens there
s=altx
run $s -- "$c/lor19" -i -i
tm_waitfor $s "Topics List"
tm_keys $s Down Enter
tm_waitfor $s "How-to guides"
tm_keys $s Enter
tm_waitfor $s "Further down"
tm_keys $s Enter
tm_waitfor $s "Bottom page"
tm_keys $s M-x
sleep 0.5
tm_waitfor $s "Bottom page"
check "altx: the second run starts at Deep" "$(title $s)" "Deep"
tm_keys $s Escape
tm_waitfor $s "Further down"
check "altx: Esc climbs to Guides" "$(title $s)" "Guides"
tm_keys $s M-x
check "altx: exit status" "$(tm_status $s)" 0
tm_stop $s

# --- -t opens the browser at the topic; Esc climbs out of it level by level
s=topic
run $s -- "$c/lor19" -t guides
tm_waitfor $s "Further down"
check "topic: the browser opens at Guides" "$(title $s)" "Guides"
tm_keys $s Escape
tm_waitfor $s "Release notes"
check "topic: Esc climbs to Docs, the bar on Guides" "$(title $s) $(bar_row $s)" "Docs 0"
tm_keys $s Escape Escape
check "topic: exit status" "$(tm_status $s)" 0
tm_stop $s

# --- -f without a string: the dialog asks for it
s=dialog
run $s -- "$c/lor19" -f
tm_waitfor $s "Search By Keyword"
check_has "dialog: its box" "$(tm_row $s 12)" "Search For"
tm_keys $s o t e s Enter
check "dialog: exit status" "$(tm_status $s)" 0
check_has "dialog: the listing of the typed string" "$(tm_text $s)" "Notes"
tm_stop $s

s=nostring
run $s -- "$c/lor19" -f
tm_waitfor $s "Search By Keyword"
tm_keys $s Enter
tm_waitfor $s "No Search String Given"
check_has "nostring: the box's key bar" "$(tm_row $s 10)" "Press Any Key To Continue"
tm_keys $s Space
check "nostring: exit status" "$(tm_status $s)" 1
tm_stop $s

tm_finish
