#!/usr/bin/env python3
"""Packs and unpacks the file layouts of Lor by hand, independently of the C++ code.

  lor_pack.py db-pack OUT        entries from standard input, one a line:
                                 name<TAB>description<TAB>file<TAB>type
  lor_pack.py db-unpack IN       the count, then one line per entry as above
  lor_pack.py history OUT        a history file from standard input:
                                 depth N / args TEXT / count N / changes N /
                                 level I<TAB>name<TAB>file<TAB>type<TAB>dbname<TAB>current<TAB>first

Database file: count (u32 LE), then 122-byte entries: Name 15, Description 41,
File 64 (NUL after a shorter text, none after a full one), Type (u16 LE).
History file, 2714 bytes: depth (u16), ten 258-byte levels (entry 122, database
file name 128, current u32, first u32), argument line 128, count u16, changes u16.
"""
import io
import struct
import sys

# Texts are 8-bit as typed: read and write them byte for byte.
sys.stdin = io.TextIOWrapper(sys.stdin.buffer, encoding="latin-1", newline="\n")
sys.stdout = io.TextIOWrapper(sys.stdout.buffer, encoding="latin-1", newline="\n")


def text(value, size):
    raw = value.encode("latin-1")[:size]
    return raw + b"\0" * (size - len(raw))


def untext(raw):
    return raw.split(b"\0", 1)[0].decode("latin-1")


def entry(name, description, file, type_):
    return text(name, 15) + text(description, 41) + text(file, 64) + struct.pack("<H", int(type_))


def fields(line, n):
    parts = line.rstrip("\n").split("\t")
    return parts + [""] * (n - len(parts))


def db_pack(out):
    entries = [entry(*fields(l, 4)[:4]) for l in sys.stdin if l.strip("\n")]
    with open(out, "wb") as f:
        f.write(struct.pack("<I", len(entries)) + b"".join(entries))


def db_unpack(path):
    data = open(path, "rb").read()
    (count,) = struct.unpack_from("<I", data, 0)
    print(count)
    for i in range(count):
        at = 4 + 122 * i
        rec = data[at:at + 122]
        if len(rec) < 122:
            break
        (type_,) = struct.unpack_from("<H", rec, 120)
        print("\t".join([untext(rec[0:15]), untext(rec[15:56]), untext(rec[56:120]), str(type_)]))


def history(out):
    depth, args, count, changes = 0, "", 0, 1
    levels = [b"\0" * 258] * 10
    for line in sys.stdin:
        key, _, rest = line.rstrip("\n").partition(" ")
        if key == "depth":
            depth = int(rest)
        elif key == "args":
            args = rest
        elif key == "count":
            count = int(rest)
        elif key == "changes":
            changes = int(rest)
        elif key == "level":
            i, name, file, type_, dbname, current, first = fields(rest, 7)
            levels[int(i)] = (entry(name, "", file, type_ or 0) + text(dbname, 128) +
                              struct.pack("<II", int(current), int(first)))
    data = struct.pack("<H", depth) + b"".join(levels) + text(args, 128) + struct.pack("<HH", count, changes)
    assert len(data) == 2714
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    command, path = sys.argv[1], sys.argv[2]
    {"db-pack": db_pack, "db-unpack": db_unpack, "history": history}[command](path)
