#!/usr/bin/env bash
# The browser's screen frame in a real terminal (tmux, 80 x 25): the banner
# centred on row 0 with the clock at column 71, the key bar on row 1, the
# raised dialog with its title box, and the help page over it, in the default
# and the alternative colour scheme and with the Windows banner. LOR_HOME makes
# lor19's own directory, which holds no lor.ini, drive C:, so the browser
# shows an empty "Topics List".
set -u
. "$(dirname "$0")/lib.sh"
tm_workspace lor19

# cells ROW COL N SESSION: N characters of a row from a column (rows are UTF-8 text).
cells() { LC_ALL=C.UTF-8 bash -c 'printf "%s" "${1:$2:$3}"' _ "$(tm_row "$4" "$1")" "$2" "$3"; }
colours() { tm_cell "$1" "$2" "$3" | sed 's/^ch=. //; s/ bold=.*//'; }
blanks() { printf '%*s' "$1" ''; }

# ANSI colours of the PC attributes on xterm-256color (bright backgrounds on).
PANEL_DEFAULT="fg=15 bg=12"      # 9F white on light blue
PANEL_DARK_DEFAULT="fg=0 bg=12"  # 90 black on light blue
KEYBAR_DEFAULT="fg=0 bg=15"      # F0 black on white
HOT_DEFAULT="fg=1 bg=15"         # F4 red on white
DIMMED_DEFAULT="fg=7 bg=15"      # F7 light grey on white
FRAME_BRIGHT="fg=15 bg=7"        # 7F white on light grey
FRAME_DARK="fg=0 bg=7"           # 70 black on light grey

s=frame
echo "--- default scheme"
tm_run $s xterm-256color LOR_HOME="$c" -- env -u TEMP -u windir "$c/lor19"
if tm_wait $s "Topics List"; then
  check "row 0: banner centred at column 34" "$(cells 0 0 44 $s)" "$(blanks 34)Lor 1.9.xx"
  clock=$(cells 0 71 8 $s)
  [[ "$clock" =~ ^[\ 1][0-9][:\ ][0-5][0-9]\ [ap]m$ ]] && clock_ok=yes || clock_ok="'$clock'"
  check "row 0: 12-hour clock at column 71" "$clock_ok" yes
  check "row 1: key bar" "$(tm_row $s 1)" " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find"
  check "row 3: raised frame from column 7" "$(cells 3 7 3 $s)" "┌──"
  check "row 4: title box" "$(cells 4 7 22 $s)" "│ ┌─ Topics List ─────"
  check "row 22: frame bottom" "$(cells 22 7 2 $s)$(cells 22 71 2 $s)" "└──┘"
  check "banner colours" "$(colours $s 34 0)" "$PANEL_DEFAULT"
  check "key bar colours" "$(colours $s 4 1)" "$KEYBAR_DEFAULT"
  check "key bar hot letters" \
    "$(colours $s 1 1)/$(colours $s 19 1)/$(colours $s 29 1)/$(colours $s 35 1)/$(colours $s 38 1)" \
    "$HOT_DEFAULT/$HOT_DEFAULT/$HOT_DEFAULT/$HOT_DEFAULT/$HOT_DEFAULT"
  check "raised frame edge" "$(colours $s 7 3)" "$FRAME_BRIGHT"
  check "title text" "$(colours $s 12 4)" "$FRAME_DARK"

  # The help page over the dialog; the terminal has a mouse, so the prompt
  # carries the click text and starts at column 10 of the page (screen 17).
  tm_keys $s F1
  if tm_wait $s "Press Any Key"; then
    check "help row 3: prompt at column 17" "$(tm_row $s 3)" \
      "$(blanks 17)Press Any Key Or Click Left Button To Continue"
    check "help row 4: first box" "$(cells 4 7 3 $s)$(cells 4 71 2 $s)" "┌───┐"
    check "help row 5" "$(cells 5 7 48 $s)" \
      "│    Up & Down Arrows         Move Bar Up & Down"
    check "help row 6" "$(cells 6 12 50 $s)" "Page Up & Page Down      Move Bar Up & Down A Page"
    check "help row 7" "$(cells 7 12 46 $s)" "Ctrl Page Up/Down        Move Bar To Start/End"
    check "help row 8" "$(cells 8 12 59 $s)" "Enter                    Read Selected Page   / or F3  Find"
    check "help row 9: box bottom" "$(cells 9 7 2 $s)$(cells 9 71 2 $s)" "└──┘"
    check "help row 11" "$(cells 11 12 42 $s)" "Insert                   Add A Manual Page"
    check "help row 12" "$(cells 12 12 45 $s)" "Delete                   Remove Selected Page"
    check "help row 13" "$(cells 13 12 55 $s)" "Alt A                    Alter Details Of Selected Page"
    check "help row 14" "$(cells 14 12 43 $s)" "Alt E                    Edit Selected Page"
    check "help row 17" "$(cells 17 12 47 $s)" "F1 or Alt H              Display This Help Page"
    check "help row 20" "$(cells 20 12 54 $s)" "ESCAPE or BACKSPACE      Back To Topics/Exit At Topics"
    check "help row 21" "$(cells 21 12 33 $s)" "Alt X                    Exit Lor"
    check "help row 22: last box bottom" "$(cells 22 7 2 $s)$(cells 22 71 2 $s)" "└──┘"
    check "prompt colours" "$(colours $s 17 3)" "$KEYBAR_DEFAULT"
    check "prompt key names" "$(colours $s 23 3)/$(colours $s 40 3)" "$HOT_DEFAULT/$HOT_DEFAULT"
    check "help text colours" "$(colours $s 12 5)" "$PANEL_DEFAULT"
    check "help box edges" "$(colours $s 7 4)/$(colours $s 72 9)" \
      "$PANEL_DARK_DEFAULT/$PANEL_DEFAULT"
    check "key bar dimmed" "$(colours $s 1 1)" "$DIMMED_DEFAULT"

    # Any key closes the page and the dialog comes back.
    tm_keys $s Space
    tm_wait $s "┌─ Topics List" || TM_FAILURES=$((TM_FAILURES + 1))
    check "after help: no prompt" "$(tm_text $s | grep -c 'Press Any Key')" 0
    check "after help: list rows" "$(cells 5 7 3 $s)" "│ │"
    check "after help: key bar colours" "$(colours $s 1 1)" "$HOT_DEFAULT"
  else
    TM_FAILURES=$((TM_FAILURES + 1))
  fi
  tm_keys $s M-x
  check "Alt X ends with 0" "$(tm_status $s)" 0
else
  TM_FAILURES=$((TM_FAILURES + 1))
fi
tm_stop $s

echo "--- alternative scheme (-n), Windows banner"
s=alt
tm_run $s xterm-256color windir=C:\\WINDOWS LOR_HOME="$c" -- env -u TEMP "$c/lor19" -n
if tm_wait $s "Topics List"; then
  check "row 0: Windows banner centred at column 29" "$(cells 0 0 49 $s)" \
    "$(blanks 29)Lor 1.9.xx (Windows)"
  check "row 1: key bar" "$(tm_row $s 1)" " ESC, BACKSPACE : Exit  F1 : Help  /, F3 : Find"
  check "banner colours" "$(colours $s 29 0)" "fg=15 bg=4"  # 1F white on blue
  check "key bar colours" "$(colours $s 4 1)" "fg=11 bg=1"  # 4E yellow on red
  check "key bar hot letters" "$(colours $s 19 1)" "fg=10 bg=1"  # 4A light green on red
  tm_keys $s M-x
  check "Alt X ends with 0" "$(tm_status $s)" 0
else
  TM_FAILURES=$((TM_FAILURES + 1))
fi
tm_stop $s

tm_finish
