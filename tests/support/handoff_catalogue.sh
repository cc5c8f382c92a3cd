# A drive C: for the hand-off tests of the built programs: copies of lor19,
# lor and lorexp.bat with a catalogue of three levels beside them, and a
# logging viewer, editor and program. Source it, then call
#
#   handoff_catalogue DIR LOG     BIN and SRC must name the build and source trees
#
# It brings the helpers of drive_c.sh beside it (pack, unpack, ...) along.
#
#   lor.ini         Apps (topic apps.lor), Guide (compressed page: guide.txt
#                   in pages.zip), Intro, ls, Misc (topic misc\misc.lor)
#   apps.lor        edit (program edit.sh), ls, Tools (topic tools.lor)
#   tools.lor       ls, zap (type 7)
#   misc\misc.lor   Gone (file missing), ls (type 9, file missing), Tools (no database)
#
# Topics carry no description, so a history file can be packed by hand. The
# viewer "logview" logs its arguments and the first line of the file; the
# editor "logedit" logs its arguments and adds the line "edited" to the file;
# edit.sh logs "program" and its arguments.

. "$(dirname "${BASH_SOURCE[0]}")/drive_c.sh"

handoff_catalogue() {
  local c=$1 log=$2 T=$'\t'
  drive_c "$c" lor19 lor lorexp.bat
  mkdir -p "$c/pages" "$c/misc"
  pack "$c/lor.ini" <<EOF
Apps${T}${T}apps.lor${T}0
Guide${T}Compressed guide${T}guide.txt pages.zip${T}4
Intro${T}Getting started${T}intro.txt${T}1
ls${T}List files${T}ls.txt${T}1
Misc${T}${T}misc\\misc.lor${T}0
EOF
  pack "$c/apps.lor" <<EOF
edit${T}Text editor${T}edit.sh${T}3
ls${T}ls in apps${T}pages\\ls-apps.txt${T}1
Tools${T}${T}tools.lor${T}0
EOF
  pack "$c/tools.lor" <<EOF
ls${T}ls in tools${T}ls3.txt${T}1
zap${T}Zapper${T}zap.txt${T}7
EOF
  pack "$c/misc/misc.lor" <<EOF
Gone${T}Gone away${T}missing.txt${T}1
ls${T}Strange ls${T}nofile.txt${T}9
Tools${T}${T}tools2.lor${T}0
EOF
  local f
  for f in intro.txt ls.txt pages/ls-apps.txt ls3.txt zap.txt; do echo "page $f" >"$c/$f"; done
  local z
  z=$(mktemp -d)
  (cd "$z" && echo "the guide" >guide.txt && zip -q "$c/pages.zip" guide.txt)
  rm -rf "$z"

  cat >"$c/logview" <<EOF
#!/bin/sh
echo "view \$*" >>"$log"
head -n 1 "\$1" >>"$log" 2>/dev/null
EOF
  cat >"$c/logedit" <<EOF
#!/bin/sh
echo "edit \$*" >>"$log"
echo "edited" >>"\$1"
EOF
  cat >"$c/edit.sh" <<EOF
#!/bin/sh
echo "program \$*" >>"$log"
EOF
  chmod +x "$c/logview" "$c/logedit" "$c/edit.sh"
}
