#!/usr/bin/env bash
# Entries that behave as Linux users expect, in a real terminal, in a fresh
# catalogue (LOR_HOME an empty directory): a Program entry typed as
# "showargs -l /tmp" runs the command found on PATH with "-l" as written (the
# form keeps two words), and Lor comes back; a page entry "~/notes/Read.Me"
# beside ~/notes/read.me opens the file of that case, in the home directory;
# the keys of a terminal's line (Ctrl W, A, E, U, K) and Tab / Shift Tab
# reach the form's fields; a page whose file is missing shows "File Not Found" with the host path tried
# on the key bar line.
set -u -f
. "$(dirname "$0")/lib.sh"

tm_workspace lor19 lor lorexp.bat read edit
logging_tools "$c" "$log"
mkdir -p "$work/fresh" "$work/bin" "$work/notes"
printf '#!/bin/sh\necho "showargs $*" >>"%s"\n' "$log" >"$work/bin/showargs"
chmod +x "$work/bin/showargs"
echo upper >"$work/notes/Read.Me"
echo lower >"$work/notes/read.me"

s=linux
tm_run $s xterm-256color PATH="$work/bin:/usr/bin:/bin" HOME="$work" LOR_HOME="$work/fresh" \
  TEMP="$work/tmp" "VIEWER=$c/logview %f" -- "$c/lor"
tm_waitfor $s "Topics List"

# fill FIELD-KEY TEXT: a field edited with the text typed, then Enter.
fill() {
  tm_keys $s "$1"
  sleep 0.3
  tm_keys $s -l "$2"
  tm_keys $s Enter
  sleep 0.2
}
type_label() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:49:23}"' _ "$(tm_row "$1" 17)" | sed 's/^ *//'; }

# --- a Program entry: the first word a command on PATH, the option as written
tm_keys $s Insert
tm_waitfor $s "N : Name"
fill M-n "Args"
fill M-f "showargs -l /tmp"
for _ in 1 2 3; do tm_keys $s M-t; done
check "program: the type" "$(eventually Program type_label $s)" Program
tm_keys $s Enter
tm_waitfor $s "Entry Added"
tm_keys $s Space
check "program: listed" "$(eventually Args name_at $s 0)" Args
rm -f "$log"
tm_keys $s Enter
wait_lines "$log" 1 15
check "program: the command got its words as written" "$(cat "$log" 2>/dev/null)" "showargs -l"
# Lor comes back: at once, or after Enter where it waits for the user to
# read what a program printed.
for _ in $(seq 200); do
  case $(tm_text $s) in
    *"Press Enter to return to Lor"*) tm_keys $s Enter; break ;;
    *"Topics List"*) break ;;
  esac
  sleep 0.05
done
tm_waitfor $s "Topics List"
check "program: Lor came back, the bar on the entry" "$(eventually 0 bar_row $s)" 0

# --- a page in the home directory, of the case typed
tm_keys $s Insert
tm_waitfor $s "N : Name"
fill M-n "Upper"
fill M-f "~/notes/Read.Me"
tm_keys $s M-t # Topic -> Lor Page
check "page: the type" "$(eventually "Lor Page (Text file)" type_label $s)" "Lor Page (Text file)"
check_has "page: the File as typed" "$(tm_row $s 11)" "~/notes/Read.Me"
tm_keys $s Enter
tm_waitfor $s "Entry Added"
tm_keys $s Space
check "page: listed after Args" "$(eventually Upper name_at $s 1)" Upper
rm -f "$log"
tm_keys $s Down Enter
wait_lines "$log" 1 15
check "page: the file of that case opened" "$(cat "$log" 2>/dev/null)" "view $work/notes/Read.Me"

# --- the keys a terminal user types in a field reach it through the terminal
field() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:8:60}"' _ "$(tm_row "$1" "$2")" | sed 's/ *$//'; }
tm_keys $s Insert
tm_waitfor $s "N : Name"
tm_keys $s -l "Qw" # typing in the empty form starts the Name
tm_keys $s Tab     # and Tab goes on to the File
tm_keys $s -l "abc def"
tm_keys $s C-w
tm_keys $s -l "X"
tm_keys $s C-a
tm_keys $s -l "Y"
check "keys: Ctrl W, then Ctrl A in the File" "$(eventually "Yabc X" field $s 11)" "Yabc X"
tm_keys $s C-e C-u Tab
check "keys: the Name typed without Alt N" "$(eventually Qw field $s 8)" Qw
check "keys: Ctrl E, Ctrl U empty the File" "$(eventually "" field $s 11)" ""
tm_keys $s -l "one two"
tm_keys $s BTab # Shift Tab: back from the Description to the File
tm_keys $s C-a C-k
tm_keys $s -l "kept"
tm_keys $s Enter
check "keys: Shift Tab back, Ctrl K" "$(eventually kept field $s 11)" kept
check "keys: the Description left by Shift Tab" "$(field $s 14)" "one two"
tm_keys $s Escape
tm_waitfor $s "Item NOT Added"
tm_keys $s Space
check "keys: Esc gave up the form" "$(eventually "" name_at $s 2)" ""

# --- a missing page: the fixed message, and the path tried above it (with
# both files gone: a name found in no case at all)
rm "$work/notes/Read.Me" "$work/notes/read.me"
tm_waitfor $s "Topics List"
tm_keys $s Enter
tm_waitfor $s "File Not Found"
check_has "missing: the key bar line names the host path" "$(tm_row $s 1)" "$work/notes/Read.Me"
tm_keys $s Space
key_bar() { tm_row "$1" 1 | cut -c1-22; }
check "missing: the key bar comes back" "$(eventually " ESC, BACKSPACE : Exit" key_bar $s)" \
  " ESC, BACKSPACE : Exit"

tm_keys $s M-x
check "exit status" "$(tm_status $s 15)" 0
tm_stop $s
tm_finish
