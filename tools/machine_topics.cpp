// "lorcat man" and "lorcat docs": the manual pages and package documents of
// this machine as topic trees of a catalogue.
//
// The names and summaries of the manual pages come from the index that man-db
// keeps for apropos and whatis, listed once by man-db's own accessdb, and the
// section directories are read once each to check that every page named is
// there: no page file is opened. The documents are found by walking the
// document root; what a file is follows from its name.
//
// A tree is written whole into a staging directory beside the catalogue and
// swapped in for the old one in one rename; then its topic in the root
// database is added or replaced through LorLib, so the user's own entries
// stay as they are.
#include "tools/machine_topics.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "db/dos.h"
#include "db/dos_text.h"
#include "db/filesys2.h"
#include "db/lorlib.h"
#include "db/pasfun.h"
#include "tools/staging.h"

namespace fs = std::filesystem;

namespace MachineTopics {

namespace {

constexpr std::size_t kNameSize = 15;
constexpr std::size_t kFileSize = 64;
// The most entries one generated database holds: the browser adds nothing to a
// database of this many, so a section with more is split by first letter.
constexpr std::size_t kMaxEntries = 65000;
// A link name that fits behind "C:\" + the tree's directory + "\links\" in the
// 64 characters the browser resolves a File into.
constexpr std::size_t kLinkNameSize = 40;

// ------------------------------------------------------------------ text

// Text of the host (UTF-8) as the catalogue keeps it (code page 437): the
// characters code page 437 has become its bytes, typographic dashes, quotes
// and ellipses their ASCII forms, control characters blanks, the rest "?".
std::string ToCodePage437(std::string_view utf8) {
  std::string out;
  std::size_t i = 0;
  while (i < utf8.size()) {
    auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += (c < 32 || c == 127) ? ' ' : static_cast<char>(c);
      ++i;
      continue;
    }
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    char32_t u = extra == 3 ? (c & 0x07) : extra == 2 ? (c & 0x0F) : (c & 0x1F);
    bool valid = extra > 0 && i + static_cast<std::size_t>(extra) < utf8.size() + 1;
    for (int k = 1; valid && k <= extra; ++k) {
      if (i + k >= utf8.size() || (static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        valid = false;
      } else {
        u = (u << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
      }
    }
    if (!valid) {
      out += '?';
      ++i;
      continue;
    }
    i += static_cast<std::size_t>(extra) + 1;
    if (u >= 0x2010 && u <= 0x2015) {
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

// Names that fit the 15 characters of a Name and differ ignoring case within
// one database. A wish whose name fits and is free keeps it, in the order
// given; a clash that has a suffix (a page's own section extension, such as
// "3posix") gets "name(suffix)" when that fits and is free; every other gets
// the DOS form of a cut name: its start, "~" and a number ("gcloud_alpha~12").
struct NameWish {
  std::string name;
  std::string suffix;
};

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

// ---------------------------------------------------------------- progress

// Progress on standard error once a run has taken a second: a line a second
// (rewritten in place on a terminal), and a last one when it ends.
class Progress {
 public:
  explicit Progress(bool quiet) : quiet_(quiet), start_(Clock::now()), last_(start_) {}
  void Show(const std::string& what) {
    if (quiet_) return;
    auto now = Clock::now();
    if (now - start_ < std::chrono::seconds(1) || now - last_ < std::chrono::seconds(1)) return;
    last_ = now;
    Write(what);
  }
  void Done(const std::string& what) {
    if (quiet_ || !shown_) return;
    Write(what);
    if (tty_) std::cerr << "\n";
  }

 private:
  using Clock = std::chrono::steady_clock;
  void Write(const std::string& what) {
    if (tty_) {
      std::cerr << "\rlorcat: " << what << "\x1b[K";
    } else {
      std::cerr << "lorcat: " << what << "\n";
    }
    std::cerr.flush();
    shown_ = true;
  }
  bool quiet_;
  bool tty_ = ::isatty(STDERR_FILENO) == 1;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

// ------------------------------------------------------------- the host

// The names in a host directory in byte order ("." and ".." left out); empty
// when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& dir) {
  std::vector<std::string> names = Dos::ReadDirectory(dir);
  std::sort(names.begin(), names.end());
  return names;
}

// The executable named program: in PATH, then in the system directories that
// a user's PATH often lacks (man-db installs accessdb in /usr/sbin).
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

// Runs a program (no shell) and collects its standard output; its standard
// error stays lorcat's; false when it could not be started or did not exit 0.
bool Capture(const std::vector<std::string>& args, std::string& out) {
  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::fflush(nullptr);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], STDOUT_FILENO);
    int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, STDIN_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  if (pid < 0) {
    ::close(pipeFds[0]);
    return false;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipeFds[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file name as a link name may hold it: ASCII letters, digits and ._+- only.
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

// ------------------------------------------------------------- the tree

struct Item {
  std::string name;         // unique in its database, at most 15 characters
  std::string description;  // code page 437; cut at 41 when stored
  std::string file;         // the File value
  std::uint16_t type = LorLib::kLorPage;
};

struct Database {
  std::string name;  // relative to the tree's directory: "s1.lor"
  std::vector<Item> items;
};

struct Tree {
  std::string directory;  // in the catalogue: "manuals"
  Item root;              // its topic in the root database
  std::vector<Database> databases;
  std::vector<std::pair<std::string, std::string>> links;  // name in links/, target
  std::set<std::string> linkNames;
  unsigned spare = 0;  // numbers for database names that a DOS name cannot hold

  // The File value of a page: its host path, or a link beside the databases
  // when the path does not fit a File.
  std::string FileFor(const std::string& hostPath) {
    if (FitsFile(hostPath)) return hostPath;
    std::string base = SafeFileName(hostPath.substr(hostPath.rfind('/') + 1));
    std::string link = base;
    if (link.size() > kLinkNameSize || linkNames.count(link)) {
      // The start of the name, "~" and a number, before the extensions
      // (".1.gz"), so that the viewer still sees what the file is.
      std::size_t dot = base.find('.', 1);
      std::string tail = dot == std::string::npos ? std::string() : base.substr(dot);
      if (tail.size() > 12) tail = tail.substr(tail.size() - 12);
      std::string stem = base.substr(0, base.size() - tail.size());
      for (unsigned n = 1;; ++n) {
        std::string number = "~" + std::to_string(n);
        link = stem.substr(0, kLinkNameSize - tail.size() - number.size()) + number + tail;
        if (!linkNames.count(link)) break;
      }
    }
    linkNames.insert(link);
    links.emplace_back(link, hostPath);
    return "links\\" + link;
  }
};

LorLib::Entry ToEntry(const Item& item) {
  LorLib::Entry e;
  e.name.Assign(item.name);
  e.description.Assign(item.description);
  e.file.Assign(item.file);
  e.SetType(item.type);
  return e;
}

// One database file, whole: the count and the entries in the order of their
// title-case Names, as a run of AddEntry calls would leave them.
bool WriteDatabaseFile(const std::string& path, std::vector<Item> items, std::string& error) {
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
  std::string image(LorLib::kHeaderSize + LorLib::kEntrySize * entries.size(), '\0');
  PasFun::LeU32 count;
  count.Set(static_cast<std::uint32_t>(entries.size()));
  std::memcpy(image.data(), &count, sizeof count);
  if (!entries.empty()) {
    std::memcpy(image.data() + LorLib::kHeaderSize, entries.data(),
                LorLib::kEntrySize * entries.size());
  }
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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
  if (::close(fd) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

// true when a directory holds only what lorcat writes into a tree of its own:
// database files and the links directory.
bool OnlyOurs(const std::string& dir, std::string& stranger) {
  for (const std::string& name : ListDirectory(dir)) {
    std::string upper = UpperKey(name);
    if (upper == "LINKS") continue;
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

// Writes a tree into the catalogue at dir. Returns the exit status.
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
  bool rootExists = fs::exists(rootPath, ec);
  if (rootExists && !Dos::MayWrite(rootPath)) {
    std::cerr << "lorcat: " << rootPath << ": cannot be written; nothing changed\n";
    return 1;
  }
  LorLib::Entry rootEntry = ToEntry(tree.root);
  std::optional<LorLib::Entry> present;
  if (rootExists) {
    FileSys2::FileRec f;
    db.OpenDatabase(f, rootName, false, false);
    if (f.result == FileSys2::fileOk && db.entryCount > 0) {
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
  fs::create_directories(fresh, ec);
  std::string error;
  for (Database& d : tree.databases) {
    if (!WriteDatabaseFile(fresh + "/" + d.name, std::move(d.items), error)) {
      std::cerr << "lorcat: " << error << "; nothing changed\n";
      return 1;
    }
  }
  // The links: those of the old tree that still point where they should are
  // kept (making and removing thousands of links is most of a run's time),
  // the missing ones are made, and the rest go once the new tree is in place.
  std::string links = fresh + "/links";
  std::string oldLinks = place + "/links";
  bool movedLinks = placeExists && fs::is_directory(fs::symlink_status(oldLinks, ec)) &&
                    ::rename(oldLinks.c_str(), links.c_str()) == 0;
  std::vector<std::string> added, stale;
  auto putBack = [&] {
    for (const std::string& name : added) ::unlink((links + "/" + name).c_str());
    if (movedLinks) ::rename(links.c_str(), oldLinks.c_str());
  };
  if (!tree.links.empty() || movedLinks) {
    std::map<std::string, std::string> wanted(tree.links.begin(), tree.links.end());
    std::set<std::string> kept;
    if (movedLinks) {
      for (const std::string& name : ListDirectory(links)) {
        auto it = wanted.find(name);
        std::error_code rc;
        if (it != wanted.end() && fs::read_symlink(links + "/" + name, rc).string() == it->second) {
          kept.insert(name);
        } else {
          stale.push_back(name);
        }
      }
    } else {
      fs::create_directories(links, ec);
    }
    for (const auto& [name, target] : tree.links) {
      if (kept.count(name)) continue;
      std::string link = links + "/" + name;
      // A link of this name that points elsewhere is replaced in one rename.
      std::string spare = link + ".new";
      bool replacing = std::find(stale.begin(), stale.end(), name) != stale.end();
      if (::symlink(target.c_str(), (replacing ? spare : link).c_str()) != 0) {
        std::cerr << "lorcat: cannot make the link " << link << ": " << std::strerror(errno)
                  << "; nothing changed\n";
        putBack();
        return 1;
      }
      if (replacing) {
        ::rename(spare.c_str(), link.c_str());
        stale.erase(std::find(stale.begin(), stale.end(), name));
      } else {
        added.push_back(name);
      }
    }
  }
  if (!SwapIn(fresh, place, placeExists)) {
    std::cerr << "lorcat: cannot move the new " << tree.directory << " into " << dir << ": "
              << std::strerror(errno) << "; nothing changed\n";
    putBack();
    return 1;
  }

  // The topic in the root database; nothing is written when it is there already.
  bool same = present && std::memcmp(&*present, &rootEntry, sizeof rootEntry) == 0;
  bool ok = true;
  if (!same) {
    FileSys2::FileRec f;
    if (!rootExists) {
      db.OpenDatabase(f, rootName, true, true);
      ok = f.result == FileSys2::fileOk;
      if (ok) {
        PasFun::LeU32 one;
        one.Set(1);
        files.SetFilePos(f, 0);
        files.WriteBlock(f, &one, sizeof one);
        ok = f.result == FileSys2::fileOk;
        if (ok) files.WriteBlock(f, &rootEntry, sizeof rootEntry);
        ok = ok && f.result == FileSys2::fileOk;
      }
    } else {
      db.OpenDatabase(f, rootName, true, false);
      ok = f.result == FileSys2::fileOk;
      if (ok) {
        ok = (present ? db.ReplaceEntry(f, rootEntry) : db.AddEntry(f, rootEntry)) ==
             LorLib::ChangeResult::kDone;
      }
    }
    files.CloseFile(f);
    ok = ok && f.result == FileSys2::fileOk;
  }
  if (!ok) {
    // The old tree back, so that the catalogue is as it was.
    if (placeExists) {
      SwapIn(fresh, place, true);
    } else {
      fs::rename(place, fresh, ec);
    }
    putBack();
    std::cerr << "lorcat: cannot write " << rootPath << "; nothing changed\n";
    return 1;
  }
  for (const std::string& name : stale) ::unlink((place + "/links/" + name).c_str());
  return 0;
}

// Splits the items of one topic into databases of at most kMaxEntries: the
// topic's own database (base + ".lor") when they fit, else one sub-topic per
// first letter or digit, and per further one while a group is still too large;
// prefix holds the letters the items share.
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

// ------------------------------------------------------------- manuals

struct SectionName {
  const char* section;
  const char* name;
  const char* description;
};
constexpr SectionName kSections[] = {
    {"0", "Header files", "Header files of the C library"},
    {"1", "User commands", "Executable programs and shell commands"},
    {"2", "System calls", "Functions the kernel provides"},
    {"3", "Library calls", "Functions of the program libraries"},
    {"4", "Special files", "Devices and special files, as in /dev"},
    {"5", "File formats", "File formats and conventions"},
    {"6", "Games", "Games and amusements"},
    {"7", "Miscellany", "Overviews, conventions and miscellany"},
    {"8", "System admin", "Commands for system administration"},
    {"9", "Kernel routines", "Kernel routines"},
    {"l", "Local", "Local pages"},
    {"n", "New", "New pages, such as Tcl/Tk commands"},
};

struct ManTree {
  std::string root;      // the manual tree: /usr/share/man
  std::string database;  // its index: /var/cache/man/index.db
};

// The trees and their indexes that a manpath configuration maps (MANDB_MAP
// lines), where both exist.
std::vector<ManTree> ManTrees(const std::string& config, bool& readable) {
  std::vector<ManTree> trees;
  std::ifstream in(config);
  readable = static_cast<bool>(in);
  std::set<std::string> seen;
  std::string line;
  while (std::getline(in, line)) {
    std::size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
      while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
      std::size_t start = pos;
      while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
      if (pos > start) words.push_back(line.substr(start, pos - start));
    }
    if (words.size() < 3 || words[0] != "MANDB_MAP") continue;
    ManTree t{words[1], words[2] + "/index.db"};
    std::error_code ec;
    if (!fs::is_directory(t.root, ec) || !fs::is_regular_file(t.database, ec)) continue;
    if (!seen.insert(t.database).second) continue;
    trees.push_back(t);
  }
  return trees;
}

struct Page {
  std::string name;     // as the page spells it
  std::string ext;      // the file's section extension: "3", "3perl"
  std::string section;  // the section directory: "3"
  std::string summary;  // the one-line summary (UTF-8)
  std::string path;     // the host path of the page's source
  bool alias = false;   // a further name of a page listed under its own name
};

// The pages of accessdb's listing of one index ("KEY -> "FIELDS""; the fields:
// name, extension, section, two times, kind, the page an alias stands for,
// filters, compression, summary), checked against the section directories of
// the tree: an entry whose file is not there is left out (an index older than
// the tree), and an alias without a summary takes its page's.
void ParseListing(const std::string& listing, const std::string& root, std::vector<Page>& pages,
                  std::size_t& stale) {
  struct Record {
    std::string name, ext, section, pointer, compression, summary;
    char kind;
  };
  std::vector<Record> records;
  std::unordered_map<std::string, std::string> summaries;  // lower name + "\t" + ext
  std::size_t pos = 0;
  while (pos < listing.size()) {
    std::size_t end = listing.find('\n', pos);
    if (end == std::string::npos) end = listing.size();
    std::string_view line(listing.data() + pos, end - pos);
    pos = end + 1;
    std::size_t arrow = line.find(" -> \"");
    if (arrow == std::string_view::npos || line.back() != '"') continue;
    std::string_view key = line.substr(0, arrow);
    std::string_view value = line.substr(arrow + 5, line.size() - arrow - 6);
    // The version record, and the records that only list the entries of a
    // name found in several sections (their value starts with a blank).
    if (key.starts_with("$") || value.empty() || value[0] == ' ') continue;
    std::vector<std::string_view> f;
    std::size_t p = 0;
    while (f.size() < 9) {
      std::size_t blank = value.find(' ', p);
      if (blank == std::string_view::npos) break;
      f.push_back(value.substr(p, blank - p));
      p = blank + 1;
    }
    if (f.size() < 9 || f[5].size() != 1) continue;
    Record r;
    r.kind = f[5][0];
    if (r.kind != 'A' && r.kind != 'B' && r.kind != 'C') continue;  // pages, includes, aliases
    std::string_view keyName = key.substr(0, key.rfind('~'));
    r.name = std::string(f[0] == "-" ? keyName : f[0]);
    r.ext = std::string(f[1]);
    r.section = std::string(f[2]);
    r.pointer = f[6] == "-" ? std::string() : std::string(f[6]);
    r.compression = f[8] == "-" ? std::string() : std::string(f[8]);
    r.summary = p <= value.size() ? std::string(value.substr(p)) : std::string();
    if (r.name.empty() || r.section.empty() || r.section.find('/') != std::string::npos) continue;
    if (r.kind != 'C') {
      std::string k = r.name + "\t" + r.ext;
      for (char& ch : k) ch = PasFun::LowerChar(ch);
      summaries.emplace(k, r.summary);
    }
    records.push_back(std::move(r));
  }

  std::map<std::string, std::unordered_set<std::string>> present;  // section -> file names
  for (Record& r : records) {
    auto [it, added] = present.try_emplace(r.section);
    if (added) {
      for (std::string& n : ListDirectory(root + "/man" + r.section))
        it->second.insert(std::move(n));
    }
    std::string stem = (r.kind == 'C' && !r.pointer.empty() ? r.pointer : r.name) + "." + r.ext;
    std::string file;
    static const char* const kCompressions[] = {"", ".gz", ".bz2", ".xz", ".zst", ".lzma", ".Z"};
    if (it->second.count(stem + (r.compression.empty() ? "" : "." + r.compression))) {
      file = stem + (r.compression.empty() ? "" : "." + r.compression);
    } else {
      for (const char* c : kCompressions) {
        if (it->second.count(stem + c)) {
          file = stem + c;
          break;
        }
      }
    }
    if (file.empty()) {
      ++stale;
      continue;
    }
    if (r.summary.empty() && r.kind == 'C') {
      std::string k = r.pointer + "\t" + r.ext;
      for (char& ch : k) ch = PasFun::LowerChar(ch);
      if (auto s = summaries.find(k); s != summaries.end()) r.summary = s->second;
    }
    pages.push_back({std::move(r.name), std::move(r.ext), r.section, std::move(r.summary),
                     root + "/man" + r.section + "/" + file, r.kind == 'C'});
  }
}

// The database name of a section: "s1", or "s" and a number when the section
// has characters a short DOS name cannot hold.
std::string SectionBase(const std::string& section, std::size_t index) {
  bool plain = section.size() <= 3;
  for (char c : section) plain = plain && ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'));
  return plain ? "s" + section : "x" + std::to_string(index);
}

}  // namespace

int WriteManuals(const std::string& dir, const Options& options) {
  Progress progress(options.quiet);
  std::string config = options.from.empty() ? "/etc/manpath.config" : options.from;
  bool readable = false;
  std::vector<ManTree> trees = ManTrees(config, readable);
  if (!readable) {
    std::cerr << "lorcat: " << config << ": cannot be read\n";
    return 1;
  }
  if (trees.empty()) {
    std::cerr << "lorcat: no manual page index found (" << config
              << " maps no manual tree to an index that exists); nothing changed\n";
    return 1;
  }
  auto accessdb = FindTool("accessdb");
  if (!accessdb) {
    std::cerr << "lorcat: accessdb (from man-db) is not installed; nothing changed\n";
    return 1;
  }
  std::vector<Page> pages;
  std::size_t stale = 0;
  for (const ManTree& t : trees) {
    std::string listing;
    if (!Capture({*accessdb, t.database}, listing)) {
      std::cerr << "lorcat: accessdb could not read " << t.database << "; nothing changed\n";
      return 1;
    }
    ParseListing(listing, t.root, pages, stale);
    progress.Show(std::to_string(pages.size()) + " manual pages read");
  }
  if (pages.empty()) {
    std::cerr << "lorcat: the manual page index names no page that is installed; nothing "
                 "changed\n";
    return 1;
  }

  // One topic per section directory, the suffixed sections (3ssl, 3perl)
  // inside their section. In each, the page of the section itself comes
  // before another of the same name, and the first tree before later ones.
  std::map<std::string, std::vector<const Page*>> sections;
  for (const Page& p : pages) sections[p.section].push_back(&p);
  Tree tree;
  tree.directory = "manuals";
  tree.root = {"Manuals", "The manual pages of this machine", "manuals\\index.lor", LorLib::kTopic};
  Database index{"index.lor", {}};
  std::size_t sectionIndex = 0;
  for (auto& sectionPages : sections) {
    // A plain name: clang 14 lets no lambda capture a structured binding.
    const std::string& section = sectionPages.first;
    std::vector<const Page*>& list = sectionPages.second;
    std::stable_sort(list.begin(), list.end(), [&](const Page* a, const Page* b) {
      std::string ka = UpperKey(a->name), kb = UpperKey(b->name);
      if (ka != kb) return ka < kb;
      bool pa = a->ext == section, pb = b->ext == section;
      if (pa != pb) return pa;
      if (a->ext != b->ext) return a->ext < b->ext;
      return !a->alias && b->alias;
    });
    // An alias that differs from its page's name only in case ("AS" for as)
    // would be the same entry twice.
    list.erase(std::unique(list.begin(), list.end(),
                           [](const Page* a, const Page* b) {
                             return a->path == b->path && UpperKey(a->name) == UpperKey(b->name);
                           }),
               list.end());
    std::vector<NameWish> wishes;
    for (const Page* p : list) {
      wishes.push_back({ToCodePage437(p->name), p->ext == section ? std::string() : p->ext});
    }
    std::vector<std::string> names = UniqueNames(wishes);
    std::vector<Item> items;
    items.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
      items.push_back({names[i], ToCodePage437(list[i]->summary), tree.FileFor(list[i]->path),
                       LorLib::kLorPage});
    }
    Item topic;
    topic.type = LorLib::kTopic;
    topic.name = section + " Section " + section;
    topic.description = "Manual pages of section " + section;
    for (const SectionName& s : kSections) {
      if (section == s.section) {
        topic.name = section + " " + s.name;
        topic.description = s.description;
      }
    }
    topic.name = ToCodePage437(topic.name).substr(0, kNameSize);
    topic.description = ToCodePage437(topic.description);
    std::string base = SectionBase(section, sectionIndex++);
    topic.file = base + ".lor";
    index.items.push_back(topic);
    PlaceItems(tree, std::move(items), base, "");
  }
  // Two sections whose names cut alike still get two topics.
  std::vector<NameWish> topicWishes;
  for (const Item& t : index.items) topicWishes.push_back({t.name, ""});
  std::vector<std::string> topicNames = UniqueNames(topicWishes);
  for (std::size_t i = 0; i < index.items.size(); ++i) index.items[i].name = topicNames[i];
  tree.databases.push_back(std::move(index));

  progress.Show("writing " + std::to_string(pages.size()) + " manual pages");
  int status = WriteTree(dir, tree);
  if (status == 0 && stale > 0 && !options.quiet) {
    std::cerr << "lorcat: " << stale
              << " entries of the index name no installed file (run mandb to bring it up to "
                 "date); left out\n";
  }
  progress.Done(std::to_string(pages.size()) + " manual pages written");
  return status;
}

// ------------------------------------------------------------ documents

namespace {

struct KnownDocument {
  const char* name;  // the file name without a compression suffix, ignoring case
  const char* entryName;
  const char* description;
};
// Files that say by name what they are; a name that ends in "*" is a prefix.
constexpr KnownDocument kKnownDocuments[] = {
    {"copyright", nullptr, "Copyright and licence terms"},
    {"changelog.Debian", "Debian changes", "Changes made in the Debian package"},
    {"changelog", nullptr, "Changes from release to release"},
    {"ChangeLog*", nullptr, "Changes, one entry per change"},
    {"NEWS.Debian", nullptr, "News of the Debian package"},
    {"NEWS*", nullptr, "News of each release"},
    {"README.Debian", nullptr, "Notes on the Debian package"},
    {"README.source", nullptr, "Notes on the Debian source package"},
    {"README*", nullptr, "Read me first"},
    {"AUTHORS*", nullptr, "Who wrote it"},
    {"THANKS*", nullptr, "Who helped"},
    {"CREDITS*", nullptr, "Credits"},
    {"TODO*", nullptr, "Work still to be done"},
    {"BUGS*", nullptr, "Known bugs"},
    {"FAQ*", nullptr, "Frequently asked questions"},
    {"INSTALL*", nullptr, "How to install it"},
    {"HISTORY*", nullptr, "The history of the project"},
    {"CONTRIBUTING*", nullptr, "How to contribute"},
    {"COPYING*", nullptr, "Licence text"},
    {"LICENSE*", nullptr, "Licence text"},
    {"LICENCE*", nullptr, "Licence text"},
    {"NOTICE*", nullptr, "Legal notices"},
    {"USAGE*", nullptr, "How to use it"},
};

struct KnownExtension {
  const char* extension;
  const char* description;
};
constexpr KnownExtension kKnownExtensions[] = {
    {"txt", "Text"},
    {"text", "Text"},
    {"md", "Markdown text"},
    {"markdown", "Markdown text"},
    {"rst", "reStructuredText document"},
    {"html", "HTML document"},
    {"htm", "HTML document"},
    {"xhtml", "HTML document"},
    {"org", "Org mode text"},
    {"adoc", "AsciiDoc text"},
    {"asciidoc", "AsciiDoc text"},
    {"pod", "Perl documentation"},
    {"tex", "TeX source"},
    {"json", "JSON data"},
    {"xml", "XML document"},
    {"yaml", "YAML data"},
    {"yml", "YAML data"},
    {"csv", "Table of values"},
    {"conf", "Configuration example"},
    {"cfg", "Configuration example"},
    {"ini", "Configuration example"},
    {"example", "Example"},
    {"sample", "Example"},
    {"c", "C source"},
    {"h", "C header"},
    {"cc", "C++ source"},
    {"cpp", "C++ source"},
    {"py", "Python program"},
    {"pl", "Perl program"},
    {"pm", "Perl module"},
    {"sh", "Shell script"},
    {"bash", "Shell script"},
    {"awk", "Awk program"},
    {"sed", "Sed script"},
    {"el", "Emacs Lisp"},
    {"pp", "Pascal source"},
    {"pas", "Pascal source"},
    {"rb", "Ruby program"},
    {"js", "JavaScript"},
    {"css", "Style sheet"},
    {"go", "Go source"},
    {"rs", "Rust source"},
    {"java", "Java source"},
    {"lua", "Lua program"},
    {"tcl", "Tcl program"},
    {"patch", "Patch"},
    {"diff", "Patch"},
    {"log", "Log"},
    {"1", "Manual page source"},
    {"5", "Manual page source"},
    {"8", "Manual page source"},
};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && UpperKey(a) == UpperKey(b);
}

// The name without ".gz", ".bz2" or ".xz".
std::string_view WithoutCompression(std::string_view name) {
  for (std::string_view suffix : {".gz", ".bz2", ".xz"}) {
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      return name.substr(0, name.size() - suffix.size());
    }
  }
  return name;
}

// What a document is, from its name, or nothing for a file that is not one
// to read (an image, an archive, a program).
std::optional<std::pair<std::string, std::string>> DescribeDocument(std::string_view fileName) {
  std::string_view name = WithoutCompression(fileName);
  for (const KnownDocument& k : kKnownDocuments) {
    std::string_view pattern(k.name);
    bool prefix = pattern.ends_with('*');
    if (prefix) pattern.remove_suffix(1);
    bool match = prefix ? name.size() >= pattern.size() &&
                              EqualIgnoringCase(name.substr(0, pattern.size()), pattern)
                        : EqualIgnoringCase(name, pattern);
    if (!match) continue;
    std::string description = k.description;
    if (prefix && name.size() > pattern.size()) {
      std::string_view rest = name.substr(pattern.size());
      std::size_t dot = rest.rfind('.');
      if (dot != std::string_view::npos) {
        std::string_view ext = rest.substr(dot + 1);
        for (const KnownExtension& e : kKnownExtensions) {
          if (EqualIgnoringCase(ext, e.extension) && std::string_view(e.extension) != "txt") {
            description += " (" + std::string(e.description) + ")";
          }
        }
      }
    }
    return std::make_pair(k.entryName ? std::string(k.entryName) : std::string(name), description);
  }
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return std::nullopt;
  std::string_view ext = name.substr(dot + 1);
  for (const KnownExtension& e : kKnownExtensions) {
    if (EqualIgnoringCase(ext, e.extension))
      return std::make_pair(std::string(name), e.description);
  }
  return std::nullopt;
}

// The one-line descriptions of the installed packages, from dpkg's status file.
std::unordered_map<std::string, std::string> PackageSynopses() {
  std::unordered_map<std::string, std::string> synopses;
  std::ifstream in("/var/lib/dpkg/status");
  std::string line, package;
  while (std::getline(in, line)) {
    if (line.starts_with("Package: ")) {
      package = line.substr(9);
    } else if (line.starts_with("Description: ") && !package.empty()) {
      synopses.emplace(package, line.substr(13));
    } else if (line.empty()) {
      package.clear();
    }
  }
  return synopses;
}

struct Document {
  std::string name;         // the entry's Name before it is made unique
  std::string description;  // what the file is
  std::string path;         // its host path
};

// The readable documents under dir, subdirectories included (to a depth of
// four), in name order.
void CollectDocuments(const std::string& dir, const std::string& relative, int depth,
                      std::vector<Document>& out) {
  for (const std::string& n : ListDirectory(dir)) {
    std::string path = dir + "/" + n;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (depth < 4) CollectDocuments(path, relative + n + "/", depth + 1, out);
      continue;
    }
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) continue;
    auto what = DescribeDocument(n);
    if (!what) continue;
    std::string description = what->second;
    if (!relative.empty()) {
      std::string where = description + " in " + relative;
      if (where.back() == '/' && where.size() - 1 <= 41) where.pop_back();
      description = where.size() <= 41 ? where : description;
    }
    out.push_back({ToCodePage437(what->first), ToCodePage437(description), path});
  }
}

}  // namespace

int WritePackageDocs(const std::string& dir, const Options& options) {
  Progress progress(options.quiet);
  std::string root = options.from.empty() ? "/usr/share/doc" : options.from;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    std::cerr << "lorcat: " << root << ": no such directory; nothing changed\n";
    return 1;
  }
  std::unordered_map<std::string, std::string> synopses = PackageSynopses();

  struct Package {
    std::string name;
    std::string linkedTo;  // a package whose documents these are (a Debian link)
    std::vector<Document> documents;
  };
  std::vector<Package> packages;
  std::size_t count = 0;
  for (const std::string& n : ListDirectory(root)) {
    std::string path = root + "/" + n;
    if (!fs::is_directory(path, ec)) continue;
    Package p{n, "", {}};
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
      // Debian links the document directory of a package to that of another
      // one it comes with; the two topics share one database.
      fs::path target = fs::read_symlink(path, ec);
      if (!ec && !target.has_parent_path() && fs::is_directory(root + "/" + target.string(), ec)) {
        p.linkedTo = target.string();
        packages.push_back(std::move(p));
        continue;
      }
    }
    CollectDocuments(path, "", 0, p.documents);
    count += p.documents.size();
    if (!p.documents.empty()) packages.push_back(std::move(p));
    progress.Show(std::to_string(count) + " documents in " + std::to_string(packages.size()) +
                  " packages");
  }

  Tree tree;
  tree.directory = "pkgdocs";
  tree.root = {"Package docs", "Documents of the installed packages", "pkgdocs\\index.lor",
               LorLib::kTopic};
  std::map<std::string, std::string> databaseOf;  // package -> its database
  std::size_t number = 0;
  for (Package& p : packages) {
    if (!p.linkedTo.empty()) continue;
    char dbName[16];
    std::snprintf(dbName, sizeof dbName, "p%04zu.lor", ++number);
    databaseOf[p.name] = dbName;
    std::vector<NameWish> wishes;
    for (const Document& d : p.documents) wishes.push_back({d.name, ""});
    std::vector<std::string> names = UniqueNames(wishes);
    std::vector<Item> items;
    for (std::size_t i = 0; i < p.documents.size(); ++i) {
      items.push_back({names[i], p.documents[i].description, tree.FileFor(p.documents[i].path),
                       LorLib::kLorPage});
    }
    tree.databases.push_back({dbName, std::move(items)});
  }
  std::vector<Item> topics;
  std::vector<NameWish> wishes;
  for (const Package& p : packages) {
    const std::string& owner = p.linkedTo.empty() ? p.name : p.linkedTo;
    auto db = databaseOf.find(owner);
    if (db == databaseOf.end()) continue;  // linked to a package without documents
    auto synopsis = synopses.find(p.name);
    std::string description = synopsis != synopses.end() ? synopsis->second
                              : p.linkedTo.empty()       ? "Documents of " + p.name
                                                         : "Documents, with those of " + owner;
    topics.push_back({"", ToCodePage437(description), db->second, LorLib::kTopic});
    wishes.push_back({ToCodePage437(p.name), ""});
  }
  if (topics.empty()) {
    std::cerr << "lorcat: " << root << " holds no documents to read; nothing changed\n";
    return 1;
  }
  std::vector<std::string> names = UniqueNames(wishes);
  for (std::size_t i = 0; i < topics.size(); ++i) topics[i].name = names[i];
  PlaceItems(tree, std::move(topics), "index", "");

  int status = WriteTree(dir, tree);
  progress.Done(std::to_string(count) + " documents written");
  return status;
}

}  // namespace MachineTopics
