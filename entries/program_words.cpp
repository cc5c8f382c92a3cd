#include "entries/program_words.h"

#include <vector>

#include "db/dos.h"
#include "db/filelib2.h"
#include "db/pasfun.h"

namespace Entries {

namespace {

// A word that could name a file in the database's directory: no drive, not
// from a root, not the user's home.
bool IsRelative(std::string_view word) {
  const bool drive =
      word.size() >= 2 && PasFun::IsLetter(static_cast<unsigned char>(word[0])) && word[1] == ':';
  return !word.empty() && !drive && !Dos::IsSeparator(word[0]) && !Dos::IsHomePath(word);
}

// The database's drive and directory, with its separator.
std::string DirectoryOf(std::string_view database) {
  const std::size_t cut = database.find_last_of("\\/");
  if (cut != std::string_view::npos) return std::string(database.substr(0, cut + 1));
  if (database.size() >= 2 && database[1] == ':') return std::string(database.substr(0, 2));
  return {};
}

}  // namespace

std::string ProgramCommand(FileSys2::FileSystem& fs, std::string_view file,
                           std::string_view database) {
  const std::string directory = DirectoryOf(database);
  std::string command;
  bool first = true;
  for (std::string_view word : PasFun::SplitWords(file)) {
    std::string out(word);
    const bool option = word[0] == '-';
    // "*" and "?" would match a name as a pattern; such a word names no file.
    const bool pattern = word.find_first_of("*?") != std::string_view::npos;
    if (!option && !pattern && IsRelative(word)) {
      const std::string beside = directory + std::string(word);
      if (FileLib2::FileExists(fs, beside)) out = beside;
    }
    if (!first) command += ' ';
    command += out;
    first = false;
  }
  return command;
}

std::string ShownHostPath(const Dos::Host& host, std::string_view dosPath) {
  const auto hostPath = host.MapPath(dosPath);
  return hostPath ? host.DosText(*hostPath) : std::string(dosPath);
}

}  // namespace Entries
