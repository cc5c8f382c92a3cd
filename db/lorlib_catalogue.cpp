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
  LorLib::DatabaseFile f;
  db.Open(f, "C:\\lor.ini", LorLib::OpenMode::kRead);
  if (f.result != FileSys2::fileOk) return parts;
  for (std::uint32_t i = 1; i <= f.count; ++i) {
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

struct MachineTopic {
  const char* name;
  const char* description;
  const char* file;     // on drive M:
  const char* oldFile;  // what lorcat man and lorcat docs wrote into a catalogue, or nullptr
  const char* oldDirectory;
};
constexpr MachineTopic kMachineTopics[] = {
    {"Manuals", "The manual pages of this machine", "M:\\manuals.lor", "manuals\\index.lor",
     "manuals"},
    {"Info manuals", "The GNU info manuals of this machine", "M:\\info.lor", nullptr, nullptr},
    {"Package docs", "Documents of the installed packages", "M:\\pkgdocs.lor", "pkgdocs\\index.lor",
     "pkgdocs"},
};

bool SameFile(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (PasFun::UpperChar(a[i]) != PasFun::UpperChar(b[i])) return false;
  }
  return true;
}

// Removes a tree directory that lorcat man or lorcat docs wrote: only when it
// holds nothing but database files, the links directory (of links only) and
// the pages directory (of the files it copied, no directory).
void RemoveLorcatTree(const std::string& dir) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(dir, ec)) || !fs::is_directory(dir, ec)) return;
  std::vector<std::string> names = Dos::ReadDirectory(dir);
  for (const std::string& n : names) {
    std::string upper = n;
    for (char& c : upper) c = PasFun::UpperChar(c);
    const std::string path = dir + "/" + n;
    if (upper == "LINKS") {
      if (!fs::is_directory(fs::symlink_status(path, ec))) return;
      for (auto it = fs::recursive_directory_iterator(path, ec);
           !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        fs::file_status st = it->symlink_status(ec);
        if (!fs::is_symlink(st) && !fs::is_directory(st)) return;
      }
      continue;
    }
    if (upper == "PAGES") {
      if (!fs::is_directory(fs::symlink_status(path, ec))) return;
      for (const std::string& page : Dos::ReadDirectory(path)) {
        if (!fs::is_regular_file(fs::symlink_status(path + "/" + page, ec))) return;
      }
      continue;
    }
    if (upper.size() <= 4 || !upper.ends_with(".LOR") ||
        !fs::is_regular_file(fs::symlink_status(path, ec))) {
      return;
    }
  }
  fs::remove_all(dir, ec);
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
  if (machineTopics == MachineTopics::kAdd && fs::exists(fs::path(staging) / "lor.ini", ec)) {
    Dos::Host copy(staging, "lor19", {}, {});
    LinkMachineTopics(copy);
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

bool LinkMachineTopics(const Dos::Host& host) {
  FileSys2::FileSystem files(host);
  LorLib::Database db(files, host);
  bool changed = false;
  std::vector<std::string> oldTrees;
  for (const MachineTopic& topic : kMachineTopics) {
    LorLib::Entry entry;
    entry.name.Assign(topic.name);
    entry.description.Assign(topic.description);
    entry.file.Assign(topic.file);
    entry.SetType(LorLib::kTopic);
    LorLib::DatabaseFile f;
    db.Open(f, "C:\\lor.ini", LorLib::OpenMode::kChange);
    if (f.result != FileSys2::fileOk) return changed;
    LorLib::Entry probe = entry;
    const LorLib::EntryPlace place = db.FindEntry(f, probe);
    ChangeResult result = ChangeResult::kNameTaken;
    if (!place.found) {
      result = db.AddEntry(f, entry);
    } else {
      LorLib::Entry present;
      db.ReadEntry(f, place.index, present);
      if (topic.oldFile && present.Type() == LorLib::kTopic &&
          SameFile(present.file.View(), topic.oldFile)) {
        result = db.ReplaceEntry(f, entry);
        if (result == ChangeResult::kDone) oldTrees.push_back(topic.oldDirectory);
      }
    }
    files.CloseFile(f);
    changed = changed || result == ChangeResult::kDone;
  }
  for (const std::string& tree : oldTrees) {
    if (auto dir = host.MapPath("C:\\" + tree)) RemoveLorcatTree(*dir);
  }
  return changed;
}

void MakeUserCatalogue(Dos::Host& host, MachineTopics machineTopics) {
  if (host.Source() != Dos::DriveCSource::kUserCatalogue) return;
  const std::string dir = host.DriveC();
  std::error_code ec;
  fs::file_status st = fs::status(dir, ec);
  // Made already: a catalogue whose every root entry was deleted has no
  // lor.ini, and must not come back as the sample. One that an older Lor
  // made with its own copy of the machine's topics is moved over to drive M:.
  if (fs::is_directory(st) && !fs::is_empty(dir, ec)) {
    if (machineTopics == MachineTopics::kAdd && (fs::is_directory(fs::path(dir) / "manuals", ec) ||
                                                 fs::is_directory(fs::path(dir) / "pkgdocs", ec))) {
      LinkMachineTopics(host);
    }
    return;
  }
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
