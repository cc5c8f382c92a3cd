// The tree writer: names, databases, links and the writing of a whole tree.
#include "tools/machine_tree.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "db/dos.h"
#include "db/dos_text.h"
#include "db/filesys2.h"
#include "db/pasfun.h"
#include "tools/staging.h"

extern char** environ;

namespace fs = std::filesystem;

namespace MachineTopics {

namespace {

// The most entries one generated database holds: the browser adds nothing to a
// database of this many, so a section with more is split by first letter.
constexpr std::size_t kMaxEntries = 65000;
// The name of a copied page, behind "pages\" in a File.
constexpr std::size_t kCopyNameSize = 40;

// A file name as a copy's name may hold it: ASCII letters, digits and ._+- only.
std::string SafeFileName(std::string_view name) {
  std::string out;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '+' || c == '-';
    out += ok ? ch : '_';
  }
  return out;
}

// true when a host path can stand in a File as it is: 64 characters at most,
// no blank (the runner splits words at blanks) and printable ASCII only (File
// holds code page 437 bytes).
bool FitsFile(std::string_view path) {
  if (path.size() > kFileSize) return false;
  for (char ch : path) {
    auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127) return false;
  }
  return true;
}

}  // namespace

std::string ToCodePage437(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    char32_t u = 0;
    if (!Dos::DecodeUtf8(utf8, i, u)) {
      out += '?';
    } else if (u < 32 || u == 127) {
      out += ' ';
    } else if (u < 127) {
      out += static_cast<char>(u);
    } else if (u >= 0x2010 && u <= 0x2015) {
      out += '-';
    } else if (u >= 0x2018 && u <= 0x201B) {
      out += '\'';
    } else if (u >= 0x201C && u <= 0x201F) {
      out += '"';
    } else if (u == 0x2026) {
      out += "...";
    } else if (u == 0x00A0) {
      out += ' ';
    } else if (const int byte = Dos::Cp437Of(u); byte >= 0x80) {
      // Only the upper half: the glyphs of the control codes stay out of the
      // catalogue's text.
      out += static_cast<char>(byte);
    } else {
      out += '?';
    }
  }
  return out;
}

std::string UpperKey(std::string_view s) {
  std::string key(s);
  PasFun::UpperCase(key.data(), key.size());
  return key;
}

std::vector<std::string> UniqueNames(const std::vector<NameWish>& wishes) {
  std::vector<std::string> names(wishes.size());
  std::unordered_set<std::string> taken;
  auto claim = [&](std::size_t i, const std::string& name) {
    if (name.empty() || name.size() > kNameSize) return false;
    if (!taken.insert(UpperKey(name)).second) return false;
    names[i] = name;
    return true;
  };
  std::vector<std::size_t> rest;
  for (std::size_t i = 0; i < wishes.size(); ++i) {
    if (!claim(i, wishes[i].name)) rest.push_back(i);
  }
  std::vector<std::size_t> cut;
  for (std::size_t i : rest) {
    const NameWish& w = wishes[i];
    if (!w.suffix.empty() && w.name.size() <= kNameSize &&
        claim(i, w.name + "(" + w.suffix + ")")) {
      continue;
    }
    cut.push_back(i);
  }
  // The next number to try for a start of a given length: every start of
  // every width is counted on, so a run of thousands of long names sharing
  // one start costs one try each.
  std::unordered_map<std::string, unsigned> next;
  for (std::size_t i : cut) {
    std::string name = wishes[i].name.empty() ? std::string("_") : wishes[i].name;
    for (unsigned digits = 1, low = 1; digits <= kNameSize - 2; ++digits, low *= 10) {
      std::string start = name.substr(0, kNameSize - 1 - digits);
      auto [it, added] = next.emplace(UpperKey(start) + '~' + std::to_string(digits), low);
      bool done = false;
      for (; it->second < low * 10; ++it->second) {
        if (claim(i, start + "~" + std::to_string(it->second))) {
          ++it->second;
          done = true;
          break;
        }
      }
      if (done) break;
    }
  }
  return names;
}

Progress::Progress(bool quiet)
    : quiet_(quiet), tty_(::isatty(STDERR_FILENO) == 1), start_(Clock::now()), last_(start_) {}

void Progress::Show(const std::string& what) {
  if (quiet_) return;
  auto now = Clock::now();
  if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::seconds(1)) return;
  last_ = now;
  Write(what);
}

void Progress::Done(const std::string& what) {
  if (quiet_ || !shown_) return;
  Write(what);
  if (tty_) std::cerr << "\n";
}

void Progress::Write(const std::string& what) {
  if (tty_) {
    std::cerr << "\rlorcat: " << what << "\x1b[K";
  } else {
    std::cerr << "lorcat: " << what << "\n";
  }
  std::cerr.flush();
  shown_ = true;
}

std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names = Dos::ReadDirectory(dir);
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<std::string> FindTool(const std::string& program) {
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin:/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t colon = path.find(':', start);
    if (colon == std::string::npos) colon = path.size();
    if (colon > start && path[start] == '/') {
      std::string candidate = path.substr(start, colon - start) + "/" + program;
      struct stat st;
      if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
          ::access(candidate.c_str(), X_OK) == 0) {
        return candidate;
      }
    }
    start = colon + 1;
  }
  return std::nullopt;
}

bool Capture(const std::vector<std::string>& args, std::string& out) {
  return Dos::CaptureOutput(args, environ, out);
}

std::string Tree::FileFor(const std::string& hostPath) {
  if (FitsFile(hostPath)) return hostPath;
  const std::size_t slash = hostPath.rfind('/');
  const std::string dir = slash == 0 ? std::string("/") : hostPath.substr(0, slash);
  const std::string name = hostPath.substr(slash + 1);
  // One link per directory: "links\d3\" and the page's own name.
  auto it = directoryLinks.find(dir);
  const std::string linkName =
      it != directoryLinks.end() ? it->second : "d" + std::to_string(directoryLinks.size() + 1);
  std::string viaDirectory = "links\\" + linkName + "\\" + name;
  if (FitsFile(viaDirectory)) {
    if (it == directoryLinks.end()) {
      directoryLinks.emplace(dir, linkName);
      links.emplace_back(linkName, dir);
    }
    return viaDirectory;
  }
  // A name that no File can hold: the file is copied under the start of its
  // name, "~" and a number, before the extensions (".1.gz"), so that the
  // viewer still sees what the file is.
  std::string base = SafeFileName(name);
  std::string copy = base;
  if (copy.size() > kCopyNameSize || copyNames.contains(UpperKey(copy))) {
    std::size_t dot = base.find('.', 1);
    std::string tail = dot == std::string::npos ? std::string() : base.substr(dot);
    if (tail.size() > 12) tail = tail.substr(tail.size() - 12);
    std::string stem = base.substr(0, base.size() - tail.size());
    for (unsigned n = 1;; ++n) {
      std::string number = "~" + std::to_string(n);
      copy = stem.substr(0, kCopyNameSize - tail.size() - number.size()) + number + tail;
      if (!copyNames.contains(UpperKey(copy))) break;
    }
  }
  // Names differ ignoring case, as the catalogue's paths do.
  copyNames.insert(UpperKey(copy));
  copies.emplace_back(copy, hostPath);
  return "pages\\" + copy;
}

LorLib::Entry ToEntry(const Item& item) {
  LorLib::Entry e;
  e.name.Assign(item.name);
  e.description.Assign(item.description);
  e.file.Assign(item.file);
  e.SetType(item.type);
  return e;
}

namespace {

// Writes the image of a database (its count and entries) into a file created
// new, with mode, and group unless it is -1. The group and the mode are set
// through the descriptor: in a directory that others may write, the name may
// stand for another file by then (a link to one of the user's own).
bool WriteImage(const std::string& path, const std::vector<LorLib::Entry>& entries, unsigned mode,
                std::string& error, gid_t group = static_cast<gid_t>(-1)) {
  std::string image(LorLib::kHeaderSize + LorLib::kEntrySize * entries.size(), '\0');
  PasFun::LeU32 count;
  count.Set(static_cast<std::uint32_t>(entries.size()));
  std::memcpy(image.data(), &count, sizeof count);
  if (!entries.empty()) {
    std::memcpy(image.data() + LorLib::kHeaderSize, entries.data(),
                LorLib::kEntrySize * entries.size());
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    error = "cannot create " + path + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  while (done < image.size()) {
    ssize_t n = ::write(fd, image.data() + done, image.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // fchown may clear the set-group-ID bit, so the mode comes after it; a
  // group the user may not give leaves the file in the user's own (and -1
  // changes nothing).
  static_cast<void>(::fchown(fd, static_cast<uid_t>(-1), group));
  if (::fchmod(fd, static_cast<mode_t>(mode)) != 0 || ::close(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// Copies a page byte for byte into a file created new, readable by those who
// may read the source (a link would have let no one else read it either). A
// source that is gone or cannot be read (a package removed meanwhile) is
// passed over, as a link to it would have led nowhere; a copy that cannot be
// written fails.
bool CopyPage(const std::string& source, const std::string& path, std::string& error) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (in < 0) return true;
  struct stat st;
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return true;
  }
  int out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  int failed = out < 0 ? errno : 0;
  if (failed == 0 && ::fchmod(out, (st.st_mode & 0444) | S_IWUSR) != 0) failed = errno;
  char buffer[65536];
  while (failed == 0) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // a read error keeps what was read, as a file cut short would
    for (ssize_t done = 0; failed == 0 && done < n;) {
      ssize_t w = ::write(out, buffer + done, static_cast<std::size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) failed = w < 0 ? errno : EIO;
      if (w > 0) done += w;
    }
  }
  ::close(in);
  if (out >= 0 && ::close(out) != 0 && failed == 0) failed = errno;
  if (failed != 0) {
    error = "cannot write " + path + ": " + std::strerror(failed);
    return false;
  }
  return true;
}

}  // namespace

bool WriteDatabaseFile(const std::string& path, std::vector<Item> items, unsigned mode,
                       std::string& error) {
  std::vector<LorLib::Entry> entries;
  entries.reserve(items.size());
  for (const Item& item : items) entries.push_back(ToEntry(item));
  std::sort(entries.begin(), entries.end(), [](const LorLib::Entry& a, const LorLib::Entry& b) {
    return LorLib::CompareNames(a.name.View(), b.name.View()) < 0;
  });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (LorLib::CompareNames(entries[i - 1].name.View(), entries[i].name.View()) == 0) {
      error = "two entries named " + entries[i].name.ToString() + " in " + path;
      return false;
    }
  }
  return WriteImage(path, entries, mode, error);
}

bool WriteTreeFiles(Tree& tree, const std::string& fresh, const std::string& indexPath,
                    unsigned mode, std::string& error) {
  std::error_code ec;
  fs::create_directories(fresh, ec);
  if (ec) {
    error = "cannot make " + fresh + ": " + ec.message();
    return false;
  }
  for (Database& d : tree.databases) {
    std::string path = fresh + "/" + d.name;
    if (!indexPath.empty() && d.name == "index.lor") {
      // The topic's own database sits beside the tree's directory: the Files
      // of its topics start with the directory's name.
      path = indexPath;
      for (Item& item : d.items) {
        if (item.type == LorLib::kTopic) item.file = tree.directory + "\\" + item.file;
      }
    }
    if (!WriteDatabaseFile(path, std::move(d.items), mode, error)) return false;
  }
  if (!tree.links.empty()) {
    fs::create_directories(fresh + "/links", ec);
    for (const auto& [name, target] : tree.links) {
      std::string link = fresh + "/links/" + name;
      if (::symlink(target.c_str(), link.c_str()) != 0) {
        error = "cannot make the link " + link + ": " + std::strerror(errno);
        return false;
      }
    }
  }
  if (!tree.copies.empty()) {
    fs::create_directories(fresh + "/pages", ec);
    for (const auto& [name, source] : tree.copies) {
      if (!CopyPage(source, fresh + "/pages/" + name, error)) return false;
    }
  }
  for (const auto& [relative, text] : tree.texts) {
    std::string path = fresh + "/" + relative;
    fs::create_directories(fs::path(path).parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool ok = fd >= 0;
    std::size_t done = 0;
    while (ok && done < text.size()) {
      ssize_t n = ::write(fd, text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      ok = n > 0;
      if (ok) done += static_cast<std::size_t>(n);
    }
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) {
      error = "cannot write " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

void PlaceItems(Tree& tree, std::vector<Item> items, const std::string& base,
                const std::string& prefix) {
  if (items.size() <= kMaxEntries || prefix.size() + 1 >= kNameSize) {
    if (items.size() > kMaxEntries) items.resize(kMaxEntries);
    tree.databases.push_back({base + ".lor", std::move(items)});
    return;
  }
  // One group per letter or digit; "" for names that go on with anything else.
  std::map<std::string, std::vector<Item>> groups;
  for (Item& item : items) {
    char c = item.name.size() > prefix.size() ? PasFun::UpperChar(item.name[prefix.size()]) : ' ';
    bool letter = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    groups[letter ? std::string(1, c) : std::string()].push_back(std::move(item));
  }
  Database index{base + ".lor", {}};
  for (auto& [letter, group] : groups) {
    Item topic;
    topic.type = LorLib::kTopic;
    if (letter.empty()) {
      topic.name = prefix.empty() ? "Other" : prefix + "-other";
      topic.description = "Names that begin with other characters";
    } else {
      topic.name = prefix + letter;
      topic.description = "Names that begin with " + prefix + letter;
    }
    // Database names stay 8.3, as the browser cuts a topic's File.
    std::string child = base + (letter.empty() ? std::string("0") : letter);
    for (char& ch : child) ch = PasFun::LowerChar(ch);
    if (child.size() > 8) child = "z" + std::to_string(++tree.spare);
    topic.file = child + ".lor";
    index.items.push_back(topic);
    if (letter.empty()) {
      // No letter to split these further by.
      if (group.size() > kMaxEntries) group.resize(kMaxEntries);
      tree.databases.push_back({child + ".lor", std::move(group)});
    } else {
      PlaceItems(tree, std::move(group), child, prefix + letter);
    }
  }
  tree.databases.push_back(std::move(index));
}
namespace {

// true when a directory holds only what lorcat writes into a tree of its own:
// database files, the links directory and the pages copied.
bool OnlyOurs(const std::string& dir, std::string& stranger) {
  for (const std::string& name : ListDirectory(dir)) {
    std::string upper = UpperKey(name);
    if (upper == "LINKS" || upper == "PAGES") continue;
    if (upper.size() > 4 && upper.ends_with(".LOR")) continue;
    stranger = dir + "/" + name;
    return false;
  }
  return true;
}

// Swaps the new tree in for the old one (or moves it into place when there is
// none); false with errno set when neither worked.
bool SwapIn(const std::string& fresh, const std::string& place, bool exists) {
  if (exists) {
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, place.c_str(), RENAME_EXCHANGE) == 0) {
      return true;
    }
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the exchange: the old tree out, the new one in.
    std::string old = fresh + ".old";
    if (::rename(place.c_str(), old.c_str()) != 0) return false;
    if (::rename(fresh.c_str(), place.c_str()) != 0) {
      int saved = errno;
      ::rename(old.c_str(), place.c_str());
      errno = saved;
      return false;
    }
    ::rename(old.c_str(), fresh.c_str());
    return true;
  }
  return ::rename(fresh.c_str(), place.c_str()) == 0;
}

bool SameFileValue(std::string_view a, std::string_view b) {
  return UpperKey(a) == UpperKey(b);
}

// The root database with entry added or put in place of the one of its Name,
// written as a build writes: a new file beside it renamed over it, while the
// lock that the browser's changes take on it is held, so an Insert waiting
// for it writes into the new file; the old file's mode and group are kept.
// Empty, or why it failed.
std::string ReplaceRootEntry(FileSys2::FileSystem& files, LorLib::Database& db,
                             const std::string& rootName, const std::string& rootPath,
                             const LorLib::Entry& entry) {
  struct stat old {};
  const bool exists = ::stat(rootPath.c_str(), &old) == 0;
  std::vector<LorLib::Entry> entries;
  LorLib::DatabaseFile f;
  if (exists) {
    db.Open(f, rootName, LorLib::OpenMode::kChange);
    if (f.result != FileSys2::fileOk) return "it cannot be opened for writing";
    for (std::uint32_t i = 1; i <= f.count; ++i) {
      LorLib::Entry e;
      db.ReadEntry(f, i, e);
      entries.push_back(e);
    }
  }
  auto same = std::find_if(entries.begin(), entries.end(), [&](const LorLib::Entry& e) {
    return LorLib::CompareNames(e.name.View(), entry.name.View()) == 0;
  });
  if (same != entries.end()) {
    *same = entry;
  } else {
    auto after = std::find_if(entries.begin(), entries.end(), [&](const LorLib::Entry& e) {
      return LorLib::CompareNames(e.name.View(), entry.name.View()) > 0;
    });
    entries.insert(after, entry);
  }
  const std::string dir = fs::path(rootPath).parent_path().string();
  std::string pattern = dir + "/.lorcat-root-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  std::string why;
  if (fd < 0) {
    why = std::strerror(errno);
  } else {
    ::close(fd);
    ::unlink(name.data());
    const mode_t umask = ::umask(0);
    ::umask(umask);
    const unsigned mode = exists ? (old.st_mode & 07777) : (0666 & ~umask);
    const gid_t group = exists ? old.st_gid : static_cast<gid_t>(-1);
    if (!WriteImage(name.data(), entries, mode, why, group)) {
      ::unlink(name.data());
    } else {
      // A root database that another program made meanwhile is not replaced
      // by one that lacks its entries.
      int moved =
          exists ? ::rename(name.data(), rootPath.c_str())
                 : ::renameat2(AT_FDCWD, name.data(), AT_FDCWD, rootPath.c_str(), RENAME_NOREPLACE);
      if (moved != 0 && !exists && errno == EINVAL) {
        // A file system without the flag: a new name is made, never replaced.
        moved = ::link(name.data(), rootPath.c_str());
        if (moved == 0) ::unlink(name.data());
      }
      if (moved != 0) {
        why = errno == EEXIST ? "another program made it meanwhile" : std::strerror(errno);
        ::unlink(name.data());
      }
    }
  }
  if (exists) files.CloseFile(f);  // lets the lock go
  return why;
}

}  // namespace

int WriteTree(const std::string& dirArg, Tree& tree) {
  std::error_code ec;
  const std::string dir = fs::absolute(dirArg, ec).lexically_normal().string();
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "lorcat: " << dir << ": not a directory\n";
    return 1;
  }
  Dos::Host host(dir, "lorcat", {}, {});
  FileSys2::FileSystem files(host);
  LorLib::Database db(files, host);

  // The root database: writable, and any entry of the tree's Name is ours.
  const std::string rootName = "C:\\lor.ini";
  std::string rootPath = host.MapPath(rootName).value_or(dir + "/lor.ini");
  if (fs::is_symlink(fs::symlink_status(rootPath, ec))) {
    // Every link on the way must be one no one else can have made.
    std::uint64_t systemCalls = 0;
    const std::optional<std::string> target = FileSys2::TrustedLinkTarget(rootPath, systemCalls);
    if (!target) {
      std::cerr << "lorcat: " << rootPath
                << " is a link that another user may have made; nothing changed\n";
      return 1;
    }
    rootPath = fs::canonical(*target, ec).string();
    if (ec) {
      std::cerr << "lorcat: " << dir << "/lor.ini: a link to nothing; nothing changed\n";
      return 1;
    }
  }
  bool rootExists = fs::exists(rootPath, ec);
  if (rootExists && !Dos::MayWrite(rootPath)) {
    std::cerr << "lorcat: " << rootPath << ": cannot be written; nothing changed\n";
    return 1;
  }
  LorLib::Entry rootEntry = ToEntry(tree.root);
  std::optional<LorLib::Entry> present;
  if (rootExists) {
    LorLib::DatabaseFile f;
    db.Open(f, rootName, LorLib::OpenMode::kRead);
    if (f.result == FileSys2::fileOk && f.count > 0) {
      LorLib::Entry probe = rootEntry;
      if (const LorLib::EntryPlace place = db.FindEntry(f, probe); place.found) {
        LorLib::Entry e;
        db.ReadEntry(f, place.index, e);
        present = e;
      }
    }
    files.CloseFile(f);
  }
  if (present && (present->Type() != LorLib::kTopic ||
                  !SameFileValue(present->file.View(), rootEntry.file.View()))) {
    std::cerr << "lorcat: " << rootPath << " already has an entry named " << tree.root.name
              << " that lorcat did not write; rename or delete it first. Nothing changed\n";
    return 1;
  }

  // The tree's directory: replaced whole, so it must hold nothing of the user's.
  auto placeMapped = host.MapPath("C:\\" + tree.directory);
  std::string place = placeMapped.value_or(dir + "/" + tree.directory);
  bool placeExists = fs::exists(fs::symlink_status(place, ec));
  if (placeExists) {
    std::string stranger;
    if (fs::is_symlink(fs::symlink_status(place, ec)) || !fs::is_directory(place, ec)) {
      std::cerr << "lorcat: " << place << " is not a directory lorcat wrote; nothing changed\n";
      return 1;
    }
    if (!OnlyOurs(place, stranger)) {
      std::cerr << "lorcat: " << stranger << " is not lorcat's; " << place
                << " is replaced whole, so move it away first. Nothing changed\n";
      return 1;
    }
  }

  LorTools::Staging staging(dir);
  if (!staging.Made()) return 1;
  std::string fresh = staging.path() + "/" + tree.directory;
  std::string error;
  if (!WriteTreeFiles(tree, fresh, "", 0644, error)) {
    std::cerr << "lorcat: " << error << "; nothing changed\n";
    return 1;
  }
  if (!SwapIn(fresh, place, placeExists)) {
    std::cerr << "lorcat: cannot move the new " << tree.directory << " into " << dir << ": "
              << std::strerror(errno) << "; nothing changed\n";
    return 1;
  }

  // The topic in the root database; nothing is written when it is there already.
  bool same = present && std::memcmp(&*present, &rootEntry, sizeof rootEntry) == 0;
  std::string why =
      same ? std::string() : ReplaceRootEntry(files, db, rootName, rootPath, rootEntry);
  if (!why.empty()) {
    // The old tree back, so that the catalogue is as it was.
    if (placeExists) {
      SwapIn(fresh, place, true);
    } else {
      fs::rename(place, fresh, ec);
    }
    std::cerr << "lorcat: cannot write " << rootPath << " (" << why << "); nothing changed\n";
    return 1;
  }
  return 0;
}

}  // namespace MachineTopics
