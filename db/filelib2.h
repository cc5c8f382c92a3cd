// FileLib2: the file layer put to the system's uses: existence tests, opening
// for reading only or for writing, and writing a line of text with CR LF.
#pragma once

#include <initializer_list>
#include <string_view>

#include "db/filesys2.h"

namespace FileLib2 {

// TRUE when a directory search finds the name with every attribute admitted
// (a directory or a hidden file counts).
bool FileExists(FileSys2::FileSystem& fs, std::string_view name);
void OpenForReading(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name);
void OpenForWriting(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view name,
                    bool create);
// The text, then CR and LF, each byte with its own one-byte WriteBlock.
void WriteTextLine(FileSys2::FileSystem& fs, FileSys2::FileRec& f, std::string_view s);
// Deletes name if it exists, creates it afresh and writes the lines; the
// fresh-text-file sequence. The result is fileOk, or the first failure of the
// open, a write or the close, so a caller can tell a file that was not written.
FileSys2::FileResult WriteFreshTextFile(FileSys2::FileSystem& fs, std::string_view name,
                                        std::initializer_list<std::string_view> lines);

}  // namespace FileLib2
