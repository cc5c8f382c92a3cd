#include "db/lorlib_catalogue.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "db/filesys2.h"
#include "db/lorlib.h"

extern char** environ;

namespace LorLib {

namespace {

namespace fs = std::filesystem;

// The names at the top of programDir that the installed catalogue consists
// of: its lor.ini and the first component of every path on drive C: that an
// entry of it names (catalog, manuals, ...). The programs beside it are not
// part of it.
std::set<std::string> CatalogueParts(const std::string& programDir) {
  std::set<std::string> parts;
  auto root = Dos::MatchComponent(programDir, "lor.ini");
  if (!root) return parts;
  parts.insert(*root);

  Dos::Host installed(programDir, "lor19", {}, {});
  FileSys2::FileSystem files(installed);
  files.readOnlyOpen = true;
  LorLib::Database db(files, installed);
  FileSys2::FileRec f;
  db.OpenDatabase(f, "C:\\lor.ini", false, false);
  if (f.result != FileSys2::fileOk) return parts;
  for (std::uint32_t i = 1; i <= db.entryCount; ++i) {
    LorLib::Entry e;
    db.ReadEntry(f, i, e);
    std::string_view file = e.file.View();
    std::size_t pos = 0;
    while (pos < file.size()) {
      PasFun::SkipBlanks(file, pos);
      std::size_t start = pos;
      PasFun::SkipNonBlanks(file, pos);
      std::string_view word = file.substr(start, pos - start);
      if (word.size() >= 2 && word[1] == ':') {
        if (PasFun::UpperChar(word[0]) != 'C') continue;  // another drive names nothing
        word.remove_prefix(2);
        while (!word.empty() && Dos::IsSeparator(word.front())) word.remove_prefix(1);
      } else if (!word.empty() && Dos::IsSeparator(word.front())) {
        continue;  // a host path: not part of the catalogue
      }
      std::size_t end = 0;
      while (end < word.size() && !Dos::IsSeparator(word[end])) ++end;
      std::string_view first = word.substr(0, end);
      if (first.empty() || first == "." || first == "..") continue;
      if (auto name = Dos::MatchComponent(programDir, first)) parts.insert(*name);
    }
  }
  files.CloseFile(f);
  return parts;
}

// Gives the owner write permission on everything copied (links aside), so
// that the copy is the user's to change even where the installed files are not.
void MakeWritable(const std::string& dir, std::error_code& ec) {
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    fs::file_status st = it->symlink_status(ec);
    if (ec) return;
    if (fs::is_regular_file(st) || fs::is_directory(st)) {
      fs::permissions(it->path(), fs::perms::owner_read | fs::perms::owner_write,
                      fs::perm_options::add, ec);
      if (ec) return;
    }
  }
}

// Runs lorcat WORD DIR quietly (its messages would be more than the one line
// the start gives); the catalogue copied from the installed one stands
// whatever it finds, and a lorcat that cannot start adds nothing.
void RunLorcat(const std::string& lorcat, const char* word, const std::string& dir) {
  int code = 0;
  Dos::StartAndWait({lorcat, word, "--quiet", dir}, environ, code, Dos::ChildStreams::kQuiet);
}

// The catalogue, made in a fresh directory beside dir and moved into place
// whole, so that no start ever sees half of it. An error text, or empty.
std::string Make(const std::string& dir, const std::string& programDir,
                 MachineTopics machineTopics) {
  std::error_code ec;
  fs::path parent = fs::path(dir).parent_path();
  fs::create_directories(parent, ec);
  if (ec) return ec.message();
  std::string pattern = (parent / ".lor-new-XXXXXX").string();
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) return std::strerror(errno);
  std::string staging = buf.data();
  auto fail = [&staging](const std::string& why) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
    return why;
  };

  for (const std::string& part : CatalogueParts(programDir)) {
    fs::copy(fs::path(programDir) / part, fs::path(staging) / part,
             fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return fail("copying " + part + ": " + ec.message());
  }
  MakeWritable(staging, ec);
  if (ec) return fail(ec.message());
  if (machineTopics == MachineTopics::kAdd) {
    RunLorcat(programDir + "/lorcat", "man", staging);
    RunLorcat(programDir + "/lorcat", "docs", staging);
  }
  if (::rename(staging.c_str(), dir.c_str()) != 0) {
    int err = errno;
    fail("");
    // Another start made it first: theirs is as good.
    if ((err == ENOTEMPTY || err == EEXIST) && fs::is_directory(dir, ec)) return "";
    return std::strerror(err);
  }
  return "";
}

}  // namespace

void MakeUserCatalogue(Dos::Host& host, MachineTopics machineTopics) {
  if (host.Source() != Dos::DriveCSource::kUserCatalogue) return;
  const std::string dir = host.DriveC();
  std::error_code ec;
  fs::file_status st = fs::status(dir, ec);
  // Made already: a catalogue whose every root entry was deleted has no
  // lor.ini, and must not come back as the sample.
  if (fs::is_directory(st) && !fs::is_empty(dir, ec)) return;
  std::string error = fs::exists(st) && !fs::is_directory(st)
                          ? "it is not a directory"
                          : Make(dir, host.ProgramDir(), machineTopics);
  if (error.empty()) {
    host.WriteError("made your own catalogue in " + dir + "; LOR_HOME=DIR chooses another");
    return;
  }
  host.WriteError("cannot make your own catalogue in " + dir + " (" + error +
                  "); using the installed one in " + host.ProgramDir());
  host.UseDriveC(host.ProgramDir(), Dos::DriveCSource::kBesideProgram);
}

}  // namespace LorLib
