// FileLib2: the file layer put to the system's uses: existence tests, opening
// for reading only, for writing, or for one change under the file's lock, and
// writing a line of text with CR LF.
#pragma once

#include <initializer_list>
#include <string_view>

#include "db/filesys2.h"

namespace FileLib2 {

// true when a directory search finds the name with every attribute admitted
// (a directory or a hidden file counts).
bool FileExists(FileSys2::FileSystem& fs, std::string_view name);
void OpenForReading(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name);
void OpenForWriting(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name,
                    bool create);
// Opens name for writing as OpenForWriting does and waits for its exclusive
// lock, held until f is closed. The file open once the lock is held is the one
// name names then: a file another writer deleted or replaced while this one
// waited is let go and name opened again.
void OpenForChange(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name,
                   bool create);
// The text, then CR and LF, each byte with its own one-byte WriteBlock.
void WriteTextLine(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view s);
// Writes the lines into a fresh file that then replaces name whole
// (OpenReplacement): whatever stood at name (a longer file, a link, another
// user's file) is replaced, never written through. The result is fileOk, or
// the first failure of the open, a write or the rename, so a caller can tell
// a file that was not written; nothing is left behind then.
FileSys2::FileResult WriteFreshTextFile(FileSys2::FileSystem& fs, std::string_view name,
                                        std::initializer_list<std::string_view> lines);

}  // namespace FileLib2
