# shellcheck shell=bash
# A small fake machine for the machine catalogue's tests: fake_machine ROOT
# makes ROOT stand for / (LOR_MACHINE_ROOT=ROOT) with
#   etc/manpath.config      mapping ROOT/usr/share/man to ROOT/var/cache/man
#   usr/share/man           alpha(1), beta(3), indexed by mandb when it is installed
#   usr/share/info          a dir file (section "Individual utilities": ls,
#                           from coreutils; "Text creation": demo) and two info
#                           files, coreutils split in two parts with an index
#                           marker, and extra.info, which the dir file does not
#                           list but which carries its own dir entry
#   usr/share/doc           pkg1 (README, CHANGES.gz, RBASH, inputrc.arrows,
#                           logo.png, a manual of three HTML pages in html/,
#                           a link loop/up -> ..) and pkg2 (copyright, in a
#                           directory whose name is too long for a File)
#   var/lib/dpkg            status (the synopses) and info/*.list
# mandb_ok is 1 when the manual pages were indexed.

fake_machine() {
  local r=$1
  mkdir -p "$r/etc" "$r/usr/share/man/man1" "$r/usr/share/man/man3" "$r/var/cache/man" \
    "$r/usr/share/info" "$r/usr/share/doc/pkg1/html" "$r/var/lib/dpkg/info"
  printf 'MANDB_MAP\t%s\t%s\n' "$r/usr/share/man" "$r/var/cache/man" >"$r/etc/manpath.config"
  printf '.TH ALPHA 1\n.SH NAME\nalpha \\- the first command\n.SH DESCRIPTION\nAlpha.\n' |
    gzip -n >"$r/usr/share/man/man1/alpha.1.gz"
  printf '.TH BETA 3\n.SH NAME\nbeta \\- the beta call\n.SH DESCRIPTION\nBeta.\n' \
    >"$r/usr/share/man/man3/beta.3"
  mandb_ok=0
  if command -v mandb >/dev/null &&
    mandb -q -C "$r/etc/manpath.config" -c "$r/usr/share/man" >/dev/null 2>&1; then
    mandb_ok=1
  fi

  local i=$r/usr/share/info
  cat >"$i/dir" <<'EOF'
This is the file .../info/dir, which contains the topmost node of the Info hierarchy.

File: dir	Node: Top	This is the top of the INFO tree

* Menu:

Individual utilities
* ls: (coreutils)ls invocation.                 List directory contents.
* dir: (coreutils)dir invocation.               Briefly list directory
                                                  contents.

Text creation
* Demo: (demo).                 A demonstration manual.
EOF
  # coreutils: a main file with the Indirect table, and two parts.
  printf 'This is coreutils.info.\n\x1f\nIndirect:\ncoreutils.info-1: 100\ncoreutils.info-2: 200\n\x1f\nTag Table:\n\x1f\nEnd Tag Table\n' |
    gzip -n >"$i/coreutils.info.gz"
  printf '\x1f\nFile: coreutils.info,  Node: Top,  Next: ls invocation\n\nGNU Coreutils\n*************\n' |
    gzip -n >"$i/coreutils.info-1.gz"
  printf '\x1f\nFile: coreutils.info,  Node: ls invocation,  Next: dir invocation,  Up: Top\n\n10.1 ls: List directory contents\n================================\n\nThe ls program lists information about files.\x00\x08[index\x00\x08]\n\x1f\nFile: coreutils.info,  Node: dir invocation,  Prev: ls invocation,  Up: Top\n\n10.2 dir: Briefly list directory contents\n\n   dir is equivalent to ls -C -b.\n' |
    gzip -n >"$i/coreutils.info-2.gz"
  printf 'This is demo.info.\n\x1f\nFile: demo.info,  Node: Top,  Up: (dir)\n\nThe demo manual\n***************\n\nIts only node.\n' \
    >"$i/demo.info"
  printf 'This is extra.info.\nINFO-DIR-SECTION Extras\nSTART-INFO-DIR-ENTRY\n* Extra: (extra).   The manual the dir file lacks.\nEND-INFO-DIR-ENTRY\n\x1f\nFile: extra.info,  Node: Top,  Up: (dir)\n\nThe extra manual.\n' |
    gzip -n >"$i/extra.info.gz"

  local d=$r/usr/share/doc
  echo "Read pkg1 first." >"$d/pkg1/README"
  echo "Changes of pkg1." | gzip -n >"$d/pkg1/CHANGES.gz"
  printf 'The restricted shell.\n' >"$d/pkg1/RBASH"
  printf '"\\e[A": history-search-backward\n' >"$d/pkg1/inputrc.arrows"
  printf '\x89PNG\r\n\x1a\n\0\0\0' >"$d/pkg1/logo.png"
  for p in index a b; do
    printf '<html><body><a href="a.html">%s</a></body></html>\n' "$p" >"$d/pkg1/html/$p.html"
  done
  mkdir -p "$d/pkg1/more" && ln -s .. "$d/pkg1/more/up"
  echo "A note inside." >"$d/pkg1/more/notes.txt"
  pkg2=pkg2-with-a-directory-name-long-enough-to-need-a-link-of-its-own
  mkdir -p "$d/$pkg2" && echo "Copyright pkg2." >"$d/$pkg2/copyright"
  printf 'Package: pkg1\nDescription: the first package\n\nPackage: %s\nDescription: the second package\n\n' \
    "$pkg2" >"$r/var/lib/dpkg/status"
  touch "$r/var/lib/dpkg/info/pkg1.list" "$r/var/lib/dpkg/info/$pkg2.list"
}

# A package installed on the fake machine ROOT as dpkg would: its document
# directory and its file list (which changes dpkg's info directory).
fake_install() { # ROOT PACKAGE FILE TEXT
  mkdir -p "$1/usr/share/doc/$2"
  echo "$4" >"$1/usr/share/doc/$2/$3"
  touch "$1/var/lib/dpkg/info/$2.list"
}
