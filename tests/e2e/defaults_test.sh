#!/bin/bash
# The default viewer and editor: read and edit beside lor19 hand the file to
# $PAGER / less / more / cat and $VISUAL / nano / vi, show the description in
# the prompt of less, and never evaluate a byte of their arguments. Every word
# they pass on comes after "--", and one that begins with "-" or "+" as
# "./word", so a catalogue's File of two words ("+!id>PWNVJ page.txt") makes
# no option or +command of the viewer or editor. Then the default templates
# end to end: "lor19 -s keys" runs READ with the page and its description,
# "lor19 -e keys" runs EDIT with the page, and an entry of that hostile File
# runs nothing, with recording programs and with the real vi where there is one.
set -u
. "$(dirname "$0")/lib.sh"

# A program that records its name and arguments, one per line.
mkdir -p "$work/bin" "$work/tools"
cat >"$work/rec" <<'REC'
#!/bin/sh
{ printf '%s\n' "${0##*/}"; for a in "$@"; do printf '[%s]\n' "$a"; done; } >>"$RECORD"
REC
chmod +x "$work/rec"
for name in less nano vi view pager; do ln -s "$work/rec" "$work/bin/$name"; done
# A PATH with the basic tools but no pager or editor at all.
for t in sh sed cat printf; do
  p=$(command -v "$t") && ln -s "$p" "$work/tools/$t"
done
page="$work/page.txt"
printf 'the page\n' >"$page"
export RECORD="$work/record"

# expect_record NAME RECORD COMMAND...: what the recording programs wrote
# while COMMAND ran is RECORD; a failure shows COMMAND's output too.
expect_record() {
  local name=$1 want=$2
  shift 2
  rm -f "$RECORD"
  (cd "$work" && "$@") </dev/null >"$work/out" 2>&1
  expect "$name" "$(cat "$RECORD" 2>/dev/null)" "$want" ||
    printf -- '--- output\n%s\n' "$(cat "$work/out")"
}
P="PATH=$work/bin:/usr/bin:/bin"

expect_record "PAGER with options gets the file; the description is not run" \
  "pager"$'\n'"[-x]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" PAGER="$work/bin/pager -x" sh "$BIN/read" "$page" 'a' '$(touch' 'pwned)' '*' '`touch' 'pwned2`'
[ -e "$work/pwned" ] || [ -e "$work/pwned2" ] && fail "read ran a command from its description"

expect_record "less gets the description as its prompt, special characters escaped" \
  "less"$'\n'"[-PsKeys\\: 50\\% a\\.b\\? c\\\\d  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" sh "$BIN/read" "$page" 'Keys:' '50%' 'a.b?' 'c\d'

expect_record "PAGER naming less by path is less too" \
  "less"$'\n'"[-R]"$'\n'"[-Ps?f%f  .?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" PAGER="$work/bin/less -R" sh "$BIN/read" "$page"

expect_record "a PAGER that does not exist falls back to less" \
  "less"$'\n'"[-Psd  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" PAGER=no-such-pager sh "$BIN/read" "$page" d

# The word the find box found the page by: less searches for it, taken
# literally, from its first match (a "!" or "@" in front is no modifier).
while IFS='|' read -r word pattern; do
  expect_record "LOR_FIND=$word reaches less as $pattern" \
    "less"$'\n'"[-I]"$'\n'"[$pattern]"$'\n'"[-Ps?f%f  .?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$page]" \
    env "$P" LOR_FIND="$word" sh "$BIN/read" "$page"
done <<'ROWS'
O_NOFOLLOW|+/O_NOFOLLOW
a.b*c(d)|+/a\.b\*c\(d\)
!/bin/sh|+/\!\/bin\/sh
@home|+/\@home
ROWS

rm -f "$RECORD"
out=$(cd "$work" && env PATH="$work/tools" "$work/tools/sh" "$BIN/read" "$page" 'The  title' '$(touch pwned3)' </dev/null 2>&1)
[ "$out" = "The  title \$(touch pwned3)"$'\n\n'"the page"$'\n'"-- Press Enter to go back --" ] ||
  fail "read without any pager: $out"
[ -e "$work/pwned3" ] && fail "read without a pager ran its description"

# Pages that need a translation reach the pager through a pipe: "show"
# records its arguments and then the text it was given.
cat >"$work/show" <<'SHOW'
#!/bin/sh
{ printf '%s\n' "${0##*/}"; for a in "$@"; do printf '[%s]\n' "$a"; done; cat; } >>"$RECORD"
SHOW
chmod +x "$work/show"
ln -s "$work/show" "$work/bin/show"
mkdir -p "$work/man/man3" "$work/docs" "$work/html"
printf '.TH DEMO 3\n.SH NAME\ndemo \\- a demonstration\n.SH DESCRIPTION\nThe \\fBdemo\\fP call.\n' >"$work/man/man3/demo.3"
cp "$work/man/man3/demo.3" "$work/man/man3/plain.3"
gzip -n "$work/man/man3/demo.3"
cp "$work/man/man3/demo.3.gz" "$work/man/man3/demo.3tcl.gz"
bzip2 -c "$work/man/man3/plain.3" >"$work/man/man3/bz.3.bz2"
xz -c "$work/man/man3/plain.3" >"$work/man/man3/xz.3.xz"
printf 'not a manual page\n' >"$work/docs/notes.1"
printf 'news of the day\n' | gzip -n >"$work/docs/NEWS.gz"
cp "$work/docs/NEWS.gz" "$work/docs/-n.gz"
printf '<html><body><p>Hello <b>there</b></p></body></html>\n' >"$work/html/page.html"
if command -v man >/dev/null; then
  rendered=$(MANWIDTH=72 man -l "$work/man/man3/plain.3" 2>/dev/null)
  for f in demo.3.gz demo.3tcl.gz plain.3 bz.3.bz2 xz.3.xz; do
    expect_record "a manual page source ($f) is shown as man shows it" \
      "show"$'\n'"$rendered" \
      env "$P" PAGER="$work/bin/show" MANWIDTH=72 sh "$BIN/read" "$work/man/man3/$f" Demo
  done
  mkdir -p "$work/lessdir" && ln -s "$work/show" "$work/lessdir/less"
  expect_record "less gets man's text with bold kept and the description in its prompt" \
    "less"$'\n'"[-PsDemo page  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"$(MAN_KEEP_FORMATTING=1 MANWIDTH=72 man -l "$work/man/man3/plain.3" 2>/dev/null)" \
    env "$P" PAGER="$work/lessdir/less" MANWIDTH=72 sh "$BIN/read" "$work/man/man3/plain.3" Demo page
fi
if command -v man >/dev/null && command -v setsid >/dev/null; then
  err=$(cd "$work" && setsid env "$P" PAGER="$work/bin/show" sh "$BIN/read" "$work/man/man3/plain.3" \
    Demo 2>&1 >/dev/null </dev/null)
  expect "a manual page read without a terminal: nothing on standard error" "$err" ""
fi
expect_record "a name like a manual page's without roff in it is plain text" \
  "pager"$'\n'"[--]"$'\n'"[$work/docs/notes.1]" \
  env "$P" PAGER="$work/bin/pager" sh "$BIN/read" "$work/docs/notes.1" Notes
expect_record "compressed text is shown decompressed" \
  "show"$'\n'"news of the day" \
  env "$P" PAGER="$work/bin/show" sh "$BIN/read" "$work/docs/NEWS.gz" News
# A PATH of what read needs for HTML and nothing more, so no converter this
# machine has installed (w3m, lynx, ...) is found.
mkdir -p "$work/nohtml"
for t in sh sed cat head wc; do
  ln -s "$(command -v "$t")" "$work/nohtml/$t"
done
expect_record "without a converter HTML is shown as its source" \
  "show"$'\n'"$(cat "$work/html/page.html")" \
  env PATH="$work/bin:$work/nohtml" PAGER="$work/bin/show" sh "$BIN/read" "$work/html/page.html"
# A converter on PATH: it reads the page on its standard input.
printf '#!/bin/sh\necho "converted by w3m $*"\nsed "s/<[^>]*>//g"\n' >"$work/bin/w3m"
chmod +x "$work/bin/w3m"
expect_record "with a converter HTML is shown as text" \
  "show"$'\n'"converted by w3m -dump -T text/html"$'\n'"Hello there" \
  env "$P" PAGER="$work/bin/show" sh "$BIN/read" "$work/html/page.html"
expect_record "a file word that looks like an option stays a file" \
  "show"$'\n'"news of the day" \
  sh -c 'cd "$1" && env PATH="$2" PAGER="$3" sh "$4" -n.gz' sh "$work/docs" "$work/bin:/usr/bin:/bin" "$work/bin/show" "$BIN/read"
rm -f "$work/bin/w3m"

# A page that cannot be read is a failure, whatever kind it is: one line on
# standard error naming it, an exit code that is not 0 (Lor then tells "Command
# ended with exit code N"), and no pager showing an empty page. Unreadable
# pages are read as nobody when the test runs as root.
as_reader=()
if [ "$(id -u)" = 0 ] && setpriv --reuid=nobody --regid=nogroup --clear-groups true 2>/dev/null; then
  as_reader=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chmod 755 "$work"
fi
mkdir -p "$work/locked" "$work/records"
chmod 755 "$work/locked"
chmod 1777 "$work/records"
saved_record=$RECORD
RECORD=$work/records/record
for f in demo.3.gz NEWS.gz page.html; do
  printf 'secret\n' | gzip -n >"$work/locked/$f"
  chmod 000 "$work/locked/$f"
done
for page in "$work/missing/demo.3.gz" "$work/missing/NEWS.gz" "$work/missing/page.html" \
  "$work/locked/demo.3.gz" "$work/locked/NEWS.gz" "$work/locked/page.html"; do
  rm -f "$RECORD"
  (cd "$work" && "${as_reader[@]}" env "$P" PAGER="$work/bin/show" sh "$BIN/read" "$page" Demo) \
    </dev/null >"$work/out" 2>"$work/err"
  code=$?
  [ "$code" -ne 0 ] || fail "read of $page that cannot be read: exit code 0"
  expect "read of $page that cannot be read: no pager" "$(cat "$RECORD" 2>/dev/null)" ""
  expect_has "read of $page that cannot be read: says so" "$(cat "$work/err")" "read: $page:"
  expect "read of $page that cannot be read: one line" "$(grep -c . "$work/err")" 1
done
RECORD=$saved_record

expect_record "VISUAL with options" "pager"$'\n'"[--wait]"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" VISUAL="$work/bin/pager --wait" sh "$BIN/edit" "$page"
expect_record "no VISUAL: nano" "nano"$'\n'"[--]"$'\n'"[$page]" env -u VISUAL "$P" sh "$BIN/edit" "$page"
expect_record "a VISUAL that does not exist: nano" "nano"$'\n'"[--]"$'\n'"[$page]" \
  env "$P" VISUAL=no-such-editor sh "$BIN/edit" "$page"

# Words that a program would take for an option or a +command reach it as
# files. Rows: script | environment | words | what the program got, one
# argument after each "^".
prompt="-Ps?f%f  .?e(END):?pb%pb\\%..  - q to go back"
while IFS='|' read -r script envs words expect; do
  # shellcheck disable=SC2086
  expect_record "$script $words ($envs)" "$(printf '%s' "$expect" | tr '^' '\n')" \
    env $envs "$P" sh "$BIN/$script" $words
done <<ROWS
read|PAGER=view|+!id>PWNVJ $page|view^[--]^[./+!id>PWNVJ]
read|PAGER=less|-+P|less^[$prompt]^[--]^[./-+P]
read|-u PAGER|--help|less^[$prompt]^[--]^[./--help]
read|PAGER=nano|+1 $page|nano^[--]^[./+1]
edit|-u VISUAL|+!id>PWNVJ $page|nano^[--]^[./+!id>PWNVJ]^[$page]
edit|VISUAL=view|-c !id $page|view^[--]^[./-c]^[!id]^[$page]
edit|VISUAL=vi|-- +:q|vi^[--]^[./--]^[./+:q]
ROWS
rm "$work/bin/nano"
expect_record "no nano: vi" "vi"$'\n'"[--]"$'\n'"[$page]" env -u VISUAL "$P" sh "$BIN/edit" "$page"
expect_record "EDITOR is Lor's template, not read here" "vi"$'\n'"[--]"$'\n'"[$page]" \
  env -u VISUAL "$P" EDITOR="$work/bin/pager" sh "$BIN/edit" "$page"

# The default templates, through lor19 and its runner (no TEMP: it runs the
# command itself). READ and EDIT are found beside lor19 ignoring case.
keys="$BIN/catalog/pages/keys.txt"
[ -f "$keys" ] || fail "the sample is not beside lor19"
expect_record "lor19 -s keys runs READ on the page with its description" \
  "pager"$'\n'"[--]"$'\n'"[$keys]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" PAGER="$work/bin/pager" "$BIN/lor19" -s keys
expect_record "lor19 -s keys shows the description in less" \
  "less"$'\n'"[-PsThe keys of the browser  ?e(END):?pb%pb\\%..  - q to go back]"$'\n'"[--]"$'\n'"[$keys]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" "$BIN/lor19" -s keys
expect_record "lor19 -e keys runs EDIT on the page" "pager"$'\n'"[--]"$'\n'"[$keys]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" VISUAL="$work/bin/pager" "$BIN/lor19" -e keys

# A catalogue entry whose File puts a +command in front of its page, on a
# drive C: of its own that holds lor19, read, edit and the page.
drive_c "$c" lor19 read edit
printf 'the page\n' >"$c/page.txt"
printf 'vj\tA page\t+!id>PWNVJ page.txt\t1\n' | pack "$c/lor.ini"
expect_record "lor19 -e vj: edit gives vi the +command as a file" \
  "vi"$'\n'"[--]"$'\n'"[./+!id>PWNVJ]"$'\n'"[$c/page.txt]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" "$c/lor19" -e vj
expect_record "lor19 -v -s vj with PAGER=view: view gets the +command as a file" \
  "view"$'\n'"[--]"$'\n'"[./+!id>PWNVJ]" \
  env -i PATH="$work/bin:/usr/bin:/bin" RECORD="$RECORD" PAGER=view "$c/lor19" -v -s vj
# The real vi and view run an initial +command even with no terminal and no
# input; given as a file, it runs nothing.
if vi --version 2>/dev/null | grep -q VIM; then
  for how in "VISUAL=vi -e" "PAGER=view -v -s"; do
    read -r setting words <<<"$how"
    rm -f "$work/PWNVJ"
    # shellcheck disable=SC2086
    (cd "$work" && timeout 20 env -i PATH=/usr/bin:/bin TERM=dumb HOME="$work" "$setting" \
      "$c/lor19" $words vj </dev/null >/dev/null 2>&1)
    [ -e "$work/PWNVJ" ] && fail "lor19 $words vj with $setting, the real programs: the +command ran"
  done
else
  echo "SKIP: the real vi and view: no vim here"
fi

e2e_finish
