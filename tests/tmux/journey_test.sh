#!/usr/bin/env bash
# A new user's first walk through Lor in a real terminal, on a copy of the
# drive C: the build makes (the programs and the sample catalogue, without the
# build machine's manual pages and package documents): lor with no
# words and TEMP set, into a topic and back, a page opened (the viewer gets the
# file and the description, the browser comes back with the bar where it was),
# the help page, a topic and a page inside it added through the form, the page
# opened, amended and deleted, the topic deleted, Alt X; then -f and -k from
# the shell into a pipe, -v refusing every change, and -n in the alternative
# colours. The database files are read back after every change.
#
# VIEWER and EDITOR are small logging scripts, so nothing interactive opens;
# the real read script and less are walked by the sample test.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace
sample=$BIN/sample.stage
sample_drive_c "$c" lor19 lor lorexp.bat read edit
logging_tools "$c" "$log"
echo "notes of the walk" >"$c/notes.txt"

# The file of drive C: that a DOS name reached (the name is matched ignoring case).
on_c() { ls "$c" | grep -ix "$1"; }

start_lor() { # NAME WORDS...
  rm -f "$log"
  tm_run "$1" xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" \
    "VIEWER=logview %f %i" "EDITOR=logedit %f" -- "$c/lor" "${@:2}"
}

# Waits for TEXT; a timeout counts as a failure and shows the screen.
waitfor() { tm_waitfor "$1" "$2" "${3:-15}"; }

# expect WHAT WANT COMMAND...: polls COMMAND until it prints WANT (15 s at
# most), then checks it; a failure also shows the screen of session $s.
expect() {
  local what=$1 want=$2 got deadline=$((SECONDS + 15))
  shift 2
  while :; do
    got=$("$@")
    [ "$got" = "$want" ] && break
    [ $SECONDS -ge $deadline ] && break
    sleep 0.05
  done
  check "$what" "$got" "$want"
  if [ "$got" != "$want" ]; then
    echo "the screen of $s:"
    tm_text "$s"
  fi
}

colours() { tm_cell "$1" "$2" "$3" | sed 's/^ch=. //; s/ bold=.*//'; }

# Where the browser stands: the topic's title and the bar's row.
place() { echo "$(title "$1") $(bar_row "$1")"; }
names() { # NAME ROWS
  local r out=""
  for r in $(seq 0 $(($2 - 1))); do out+="$(name_at "$1" "$r")/"; done
  echo "$out"
}
# The text of a form field's value (screen row ROW from column 8), trailing blanks cut.
field() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:8:60}"' _ "$(tm_row "$1" "$2")" | sed 's/ *$//'; }
# The form's Type label (screen row 17, columns 49..71), leading blanks cut.
type_label() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:49:23}"' _ "$(tm_row "$1" 17)" | sed 's/^ *//'; }
# A field being edited is drawn in the highlight colours.
editing() { case $(tm_cell "$1" 8 "$2") in *"bg=0 "*) echo yes ;; *) echo no ;; esac; }

# Fills a form field: its hot key, a wait until the field is being edited,
# the text, Enter; then a wait until the field shows the text (or SHOWN).
fill() { # NAME FIELD TEXT [SHOWN]
  local key row
  case $2 in
    Name) key=M-n row=8 ;;
    File) key=M-f row=11 ;;
    Description) key=M-d row=14 ;;
  esac
  tm_keys "$1" $key
  expect "form: $2 being edited" yes editing "$1" $row
  tm_keys "$1" -l "$3"
  tm_keys "$1" Enter
  expect "form: $2 holds '${4:-$3}'" "${4:-$3}" field "$1" $row
}

count() { tm_text "$s" | grep -c -- "$1"; } # TEXT: lines of the screen of $s holding it

# ---------------------------------------------------------------- the walk
s=walk
start_lor $s
waitfor $s "Topics List"
expect "start: the sample's Topics List" \
  "About Lor/Catalogues/Troubleshooting/Using Lor/" names $s 4
expect "start: at the root, the bar on the first entry" "Topics List 0" place $s
check "start: banner in white on light blue (9F)" "$(colours $s 34 0)" "fg=15 bg=12"
check "start: key bar in black on white (F0)" "$(colours $s 4 1)" "fg=0 bg=15"

# Into Using Lor with the arrows and back out with Esc.
tm_keys $s Down Down Down Enter
waitfor $s "The keys of the browser"
expect "browse: in Using Lor" "Using Lor 0" place $s
expect "browse: its entries" "Changing/Environment/Keys/Mouse/Options/" names $s 5
tm_keys $s Escape
expect "browse: Esc climbs back, the bar on Using Lor" "Topics List 3" place $s

# A page: Enter on Keys hands VIEWER over to lor, which runs it and starts the
# browser again where it stood.
tm_keys $s Enter
expect "open: in Using Lor" "Using Lor 0" place $s
tm_keys $s Down Down
expect "open: the bar on Keys" "Using Lor 2" place $s
tm_keys $s Enter
wait_lines "$log" 1 15
check "open: the viewer got the page and its description" "$(cat "$log" 2>/dev/null)" \
  "view $c/catalog/pages/keys.txt The keys of the browser"
expect "open: back in Using Lor with the bar on Keys" "Using Lor 2" place $s
tm_keys $s Down
expect "open: the browser reads keys again" "Using Lor 3" place $s
tm_keys $s Escape
expect "open: back at the root" "Topics List 3" place $s

# The help page over the list; any key closes it.
tm_keys $s F1
waitfor $s "Press Any Key"
check_has "help: Enter's row" "$(tm_row $s 8)" "Enter                    Read Selected Page"
check_has "help: Insert's row" "$(tm_row $s 11)" "Insert                   Add A Manual Page"
check_has "help: Alt X's row" "$(tm_row $s 21)" "Alt X                    Exit Lor"
tm_keys $s x
expect "help: closed by any key" 0 count "Press Any Key"
expect "help: the list back, the bar where it was" "Topics List 3" place $s

# A topic of one's own at the root: Insert, the form's fields, Alt T through
# every Type and back to Topic, Enter.
tm_keys $s Insert
waitfor $s "N : Name"
expect "add topic: a new entry at the root starts as a Topic" Topic type_label $s
fill $s Name "Journey"
fill $s File "journey.lor" "journey.lor"
fill $s Description "A walk through Lor"
for label in "Lor Page (Text file)" "Windows Help" "Program" "Compressed Lor Page" \
  "Compressed Windows Help" "Compressed Program" "Topic"; do
  tm_keys $s M-t
  expect "add topic: Alt T shows $label" "$label" type_label $s
done
tm_keys $s Enter
waitfor $s "Entry Added"
tm_keys $s Space
expect "add topic: Journey in its sorted place" \
  "About Lor/Catalogues/Journey/Troubleshooting/Using Lor/" names $s 5
check "add topic: stored in lor.ini" "$(unpack "$c/lor.ini" | sed -n '1p;/^Journey/p')" \
  "5
Journey${T}A walk through Lor${T}journey.lor${T}0"

# A page inside it: Enter on Journey opens the empty topic; a new entry there
# starts as a Lor Page, and the first one creates the topic's database file.
tm_keys $s C
expect "add page: the bar on Journey" "Topics List 2" place $s
tm_keys $s Enter
expect "add page: in the empty topic Journey" "Journey none" place $s
tm_keys $s Insert
waitfor $s "N : Name"
expect "add page: a new entry in a topic starts as a Lor Page" "Lor Page (Text file)" \
  type_label $s
fill $s Name "Notes"
fill $s File "notes.txt" "notes.txt"
fill $s Description "Journey notes"
tm_keys $s Enter
waitfor $s "Entry Added"
tm_keys $s Space
expect "add page: listed, the bar on it" "Journey 0" place $s
topicfile=$(on_c journey.lor)
check "add page: the topic's database created on drive C:" "$topicfile" "journey.lor"
check "add page: stored in it" "$(unpack "$c/$topicfile")" \
  "1
Notes${T}Journey notes${T}notes.txt${T}1"

# The new page opens like any other.
rm -f "$log"
tm_keys $s Enter
wait_lines "$log" 1 15
check "add page: the viewer got the new page" "$(cat "$log" 2>/dev/null)" \
  "view $c/notes.txt Journey notes"
expect "add page: back in Journey" "Journey 0" place $s

# Alt A: the form holds the entry; a new Description replaces the old in place.
tm_keys $s M-a
waitfor $s "N : Name"
check "amend: the form shows the Name" "$(field $s 8)" "Notes"
check "amend: and the Description" "$(field $s 14)" "Journey notes"
check "amend: and the Type" "$(type_label $s)" "Lor Page (Text file)"
tm_keys $s M-d
expect "amend: the Description is being edited" yes editing $s 14
for _ in $(seq 13); do tm_keys $s BSpace; done
expect "amend: the old Description rubbed out" "" field $s 14
tm_keys $s -l "Notes of the walk"
tm_keys $s Enter
expect "amend: the new Description in its field" "Notes of the walk" field $s 14
tm_keys $s Enter
waitfor $s "Notes of the walk"
expect "amend: the list shows it, the bar on it" "Journey 0" place $s
check "amend: stored in place" "$(unpack "$c/$topicfile")" \
  "1
Notes${T}Notes of the walk${T}notes.txt${T}1"

# Delete, then Y: the topic's last entry goes, and its database file with it.
tm_keys $s Delete
waitfor $s "Delete This Entry?"
tm_keys $s y
expect "delete: the list is empty" "Journey none" place $s
check "delete: the topic's database removed" "$(on_c journey.lor)" ""

# Back at the root, the topic itself goes: lor.ini is the sample's again.
tm_keys $s Escape
expect "delete: back at the root, the bar on Journey" "Topics List 2" place $s
tm_keys $s Delete
waitfor $s "Delete This Entry?"
tm_keys $s Y
expect "delete: Journey gone from the list" \
  "About Lor/Catalogues/Troubleshooting/Using Lor//" names $s 5
# (A delete keeps the file's length: the entries are compared, not the bytes.)
check "delete: lor.ini holds the sample's entries again" "$(unpack "$c/lor.ini")" \
  "$(unpack "$sample/lor.ini")"

tm_keys $s M-x
check "Alt X: lor ends with 0" "$(tm_status $s 15)" 0
check "Alt X: no history file left" "$(ls "$work/tmp" | grep -ci 'lor.hst')" 0
check "the catalogue as built" "$("$BIN/lorcat" dump "$c" 2>&1 | grep -v "^# source: ")" \
  "$("$BIN/lorcat" dump "$sample" 2>&1 | grep -v "^# source: ")"
tm_stop $s

# ------------------------------------------- searches from the shell, into a pipe
# The shell in the terminal runs lor with its standard output piped to cat:
# the listing comes out as plain lines, and lor ends with 0.
s=search
tm_start $s xterm-256color PATH=/usr/bin:/bin HOME="$work" TEMP="$work/tmp" W="$work" -- \
  sh -c '
    { "$0" -f ing; echo $? >"$W/f.status"; } | cat >"$W/f.out"
    { "$0" -k zip; echo $? >"$W/k.status"; } | cat >"$W/k.out"
    "$0" -f xyzzy | cat >"$W/miss.out"
    echo "searches done"; exec sleep 60' "$c/lor"
waitfor $s "searches done" 30
check "-f: the Names holding ING in the order of the tree" "$(cat "$work/f.out")" \
  "(Lor Page)     : Nesting        -- How deep topics go, and finding them
(Topic)        : Troubleshooting-- When an entry does not open
(Lor Page)     : Missing Page   -- Enter shows File Not Found: no such file
(Topic)        : Using Lor      -- Keys, mouse, options and settings
(Topic)        : Changing       -- Adding, amending and deleting entries
(Lor Page)     : Adding         -- Insert: a new entry through the form
(Lor Page)     : Amending       -- Alt A: change the highlighted entry
(Lor Page)     : Deleting       -- Delete: remove the highlighted entry
(Lor Page)     : Editing Pages  -- Alt E: edit a text page in your editor"
check "-k: the Description holding ZIP" "$(cat "$work/k.out")" \
  "(Unknown)      : Compressed Page-- A page kept in a zip archive"
check "-f: nothing found" "$(cat "$work/miss.out")" "No suitable entries found"
check "-f and -k: exit status 0" "$(cat "$work/f.status" "$work/k.status" | tr '\n' ' ')" "0 0 "
check "-f and -k: no escape sequence, no CR in the pipe" \
  "$(cat "$work/f.out" "$work/k.out" "$work/miss.out" | tr -d '\n' | LC_ALL=C tr -d ' -~' | wc -c)" 0
check "-f and -k: the listings end in LF" \
  "$(tail -c 1 "$work/f.out" | od -An -c | tr -d ' ')$(tail -c 1 "$work/k.out" | od -An -c | tr -d ' ')" \
  '\n\n'
tm_stop $s

# ----------------------------------------------------- -v: no changes at all
s=readonly
cp "$c/lor.ini" "$work/lor.ini.before"
start_lor $s -v
waitfor $s "Topics List"
for key in Insert Delete M-a; do
  tm_keys $s $key
  waitfor $s "I Can't Let You Do That"
  tm_keys $s Space
  expect "-v: $key refused, and the box closes" 0 count "I Can't Let You Do That"
done
expect "-v: still at the root, the bar on the first entry" "Topics List 0" place $s
tm_keys $s M-x
check "-v: lor ends with 0" "$(tm_status $s 15)" 0
cmp -s "$work/lor.ini.before" "$c/lor.ini" && same=same || same=changed
check "-v: lor.ini not touched" "$same" same
tm_stop $s

# -------------------------------------------------- -n: the alternative colours
s=colours
start_lor $s -n
waitfor $s "Topics List"
check "-n: banner in white on blue (1F)" "$(colours $s 34 0)" "fg=15 bg=4"
check "-n: key bar in yellow on red (4E)" "$(colours $s 4 1)" "fg=11 bg=1"
check "-n: the list as before (71)" "$(colours $s 30 6)" "fg=4 bg=7"
tm_keys $s M-x
check "-n: lor ends with 0" "$(tm_status $s 15)" 0
tm_stop $s

tm_finish
