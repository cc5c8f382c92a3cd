// "lorcat machine": the machine's documents catalogue, rebuilt whole.
//
// Under the base's lock, the sources' state is recorded first, then the three
// topics are written into a new directory gen-XXXXXX with their own lor.ini;
// a new "current" link renamed over the old one puts it in place in one step,
// and the catalogues it replaced are removed. A reader holding a database of
// the old one open keeps reading it; one opened later is the new one's.
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "db/dos.h"
#include "db/dos_machine.h"
#include "db/lorlib_catalogue.h"
#include "tools/machine_builders.h"
#include "tools/machine_topics.h"

namespace fs = std::filesystem;

namespace MachineTopics {

namespace {

// The base's lock, held while the object lives.
class BaseLock {
 public:
  explicit BaseLock(const std::string& base) {
    fd_ = ::open((base + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) {
      failure_ = std::strerror(errno);
      return;
    }
    int r;
    do {
      r = ::flock(fd_, LOCK_EX);
    } while (r < 0 && errno == EINTR);
    if (r != 0 && errno != ENOLCK && errno != EOPNOTSUPP) failure_ = std::strerror(errno);
  }
  ~BaseLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  BaseLock(const BaseLock&) = delete;
  BaseLock& operator=(const BaseLock&) = delete;
  const std::string& failure() const { return failure_; }

 private:
  int fd_ = -1;
  std::string failure_;
};

bool WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

// Puts generation in place as base/current; the old one's name, or "" (and
// false with errno set when it failed).
bool Swap(const std::string& base, const std::string& generation, std::string& old) {
  const std::string current = base + "/current";
  std::error_code ec;
  fs::file_status st = fs::symlink_status(current, ec);
  if (fs::exists(st) && !fs::is_symlink(st)) {
    errno = EEXIST;
    return false;
  }
  if (fs::is_symlink(st)) old = fs::read_symlink(current, ec).string();
  const std::string name = fs::path(generation).filename().string();
  const std::string fresh = base + "/.current-" + name;
  ::unlink(fresh.c_str());
  if (::symlink(name.c_str(), fresh.c_str()) != 0) return false;
  if (::rename(fresh.c_str(), current.c_str()) != 0) {
    int saved = errno;
    ::unlink(fresh.c_str());
    errno = saved;
    return false;
  }
  return true;
}

// true for a directory that lorcat machine made: a gen-XXXXXX whose state
// file (written last of all, so a killed rebuild may lack it) or whose
// databases say so.
bool IsGeneration(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(dir, ec))) return false;
  std::ifstream state(dir + "/state");
  std::string first;
  if (std::getline(state, first)) return first == "lor machine catalogue 1";
  const std::vector<std::string> names = ListDirectory(dir);
  for (const std::string& n : names) {
    if (n != "lor.ini" && n != "manuals" && n != "info" && n != "pkgdocs" && !n.ends_with(".lor")) {
      return false;
    }
  }
  return !names.empty();
}

// Removes the generations that are not current: the one just replaced, and
// any a killed rebuild left (none runs beside this one, which holds the lock).
void RemoveOldGenerations(const std::string& base, const std::string& keep) {
  for (const std::string& n : ListDirectory(base)) {
    bool generation =
        n.starts_with("gen-") && n.size() == 10 && n != keep && IsGeneration(base + "/" + n);
    bool link = n.starts_with(".current-");
    std::error_code ec;
    if (generation && fs::is_directory(fs::symlink_status(base + "/" + n, ec))) {
      fs::remove_all(base + "/" + n, ec);
    } else if (link && fs::is_symlink(fs::symlink_status(base + "/" + n, ec))) {
      fs::remove(base + "/" + n, ec);
    }
  }
}

// A topic left out, and why (the others are still written).
void Note(bool quiet, const char* topic, std::string& error) {
  if (!quiet) std::cerr << "lorcat: no " << topic << ": " << error << "\n";
  error.clear();
}

int Rebuild(const Dos::Host& host, const std::string& base, bool quiet, bool ifStale) {
  const std::string root = Dos::Machine::SourceRoot(host);
  ::umask(022);
  std::error_code ec;
  fs::create_directories(base, ec);
  if (!fs::is_directory(base, ec)) {
    std::cerr << "lorcat: cannot make " << base << ": " << (ec ? ec.message() : "not a directory")
              << "\n";
    return 1;
  }
  BaseLock lock(base);
  if (!lock.failure().empty()) {
    std::cerr << "lorcat: cannot lock " << base << "/lock: " << lock.failure() << "\n";
    return 1;
  }
  // Another rebuild may have made it current while this one waited.
  if (ifStale && Dos::Machine::Check(base, root) == Dos::Machine::Freshness::kCurrent) return 0;

  const std::string config = Dos::Machine::ManpathConfig(host);
  const std::string infoDir = root + "/usr/share/info";
  const std::string docDir = root + "/usr/share/doc";
  std::vector<std::string> sources = ManualSources(config);
  sources.insert(sources.end(), {infoDir, infoDir + "/dir", docDir, root + "/var/lib/dpkg/info"});
  const std::string state = Dos::Machine::StateOf(root, sources);

  std::string pattern = base + "/gen-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) {
    std::cerr << "lorcat: cannot make a new catalogue in " << base << ": " << std::strerror(errno)
              << "\n";
    return 1;
  }
  const std::string generation = buf.data();
  ::chmod(generation.c_str(), 0755);
  auto fail = [&](const std::string& why) {
    std::cerr << "lorcat: " << why << "; the catalogue in " << base << " is as it was\n";
    fs::remove_all(generation, ec);
    return 1;
  };

  Progress progress(quiet);
  std::vector<Tree> trees(3);
  std::string error;
  std::size_t stale = 0, documents = 0;
  const bool built[3] = {BuildManuals(config, progress, trees[0], stale, error) ||
                             (Note(quiet, "Manuals", error), false),
                         BuildInfoManuals(infoDir, progress, trees[1], error) ||
                             (Note(quiet, "Info manuals", error), false),
                         BuildPackageDocs(docDir, root + "/var/lib/dpkg/status", progress, trees[2],
                                          documents, error) ||
                             (Note(quiet, "Package docs", error), false)};
  std::vector<Item> topics;
  for (int i = 0; i < 3; ++i) {
    if (!built[i]) continue;
    Tree& tree = trees[i];
    progress.Show("writing " + tree.root.name);
    if (!WriteTreeFiles(tree, generation + "/" + tree.directory,
                        generation + "/" + tree.directory + ".lor", 0444, error)) {
      return fail(error);
    }
    Item topic = tree.root;
    topic.file = tree.directory + ".lor";
    topics.push_back(topic);
  }
  if (topics.empty()) return fail("no topic could be built");
  if (!WriteDatabaseFile(generation + "/lor.ini", topics, 0444, error)) return fail(error);
  if (!WriteTextFile(generation + "/state", state)) return fail("cannot write the state file");
  if (!AfterRebuild(generation, quiet, error)) return fail(error);
  std::string old;
  if (!Swap(base, generation, old)) {
    return fail("cannot put the new catalogue in place as " + base +
                "/current: " + std::strerror(errno));
  }
  RemoveOldGenerations(base, fs::path(generation).filename().string());
  progress.Done("the machine's catalogue is in " + base);
  return 0;
}

}  // namespace

int MachineCommand(const std::vector<std::string>& args, int argc, char** argv) {
  bool quiet = false, ifStale = false, bad = false;
  std::vector<std::string> rest;
  std::string topicsInto;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--quiet" || args[i] == "-q") {
      quiet = true;
    } else if (args[i] == "--if-stale") {
      ifStale = true;
    } else if (args[i] == "--topics" && i + 1 < args.size()) {
      topicsInto = args[++i];
    } else if (args[i] == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (args[i].starts_with("-") && args[i] != "-") {
      bad = true;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (bad || rest.size() > 1 || (!topicsInto.empty() && !rest.empty())) return 2;
  if (!topicsInto.empty()) {
    // The topic entries that name the machine catalogue, into a catalogue.
    const std::string dir = fs::absolute(topicsInto).lexically_normal().string();
    if (!fs::is_regular_file(dir + "/lor.ini")) {
      std::cerr << "lorcat: " << dir << "/lor.ini: no such database file\n";
      return 1;
    }
    Dos::Host target(dir, "lorcat", {}, {});
    LorLib::LinkMachineTopics(target);
    return 0;
  }
  Dos::Host host = Dos::Host::FromProcess(argc, argv);
  std::string base;
  if (!rest.empty()) {
    base = fs::absolute(rest[0]).lexically_normal().string();
    while (base.size() > 1 && base.back() == '/') base.pop_back();
  } else {
    const Dos::Machine::Places places = Dos::Machine::PlacesOf(host);
    base = ::geteuid() == 0 || places.user.empty() || Dos::Machine::MayRebuild(places.shared)
               ? places.shared
               : places.user;
  }
  return Rebuild(host, base, quiet, ifStale);
}

}  // namespace MachineTopics
