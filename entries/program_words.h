// The command line of a Program entry: its File value's words, the first the
// program and the rest its arguments, made into the DOS text the runner (or
// the hand-off batch file) takes.
#pragma once

#include <string>
#include <string_view>

#include "db/dos.h"
#include "db/filesys2.h"

namespace Entries {

// The first word is the program: the file it names relative to the
// database's directory when there is one, else the word as written (a bare
// name the runner looks up as a command, or a path the runner maps). Each
// other word passes as written, except one that names an existing file
// relative to the database's directory, which becomes that file's path on
// the database's drive. A word that begins with "-" is an option and is
// never made a path; a word with a drive or a backslash is a path the
// runner maps itself.
std::string ProgramCommand(FileSys2::FileSystem& fs, std::string_view file,
                           std::string_view database);

// The host path that the file layer tries for a DOS path, as DOS text for
// a message or the screen (a user knows "/home/alice/notes/x.txt", not
// "C:\NOTES\X.TXT"); the path as it is when it names no host path.
std::string ShownHostPath(const Dos::Host& host, std::string_view dosPath);

}  // namespace Entries
