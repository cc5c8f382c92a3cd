// Where the machine's documents catalogue is, whether it is current, and the
// start of its rebuild.
#include "db/dos_machine.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace Dos::Machine {

namespace {

// The first line of every state file. Check compares it whole, so changing it turns existing
// catalogues stale.
constexpr const char* kStateHeader = "lor machine catalogue 1";

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// One path's line of the state: its times, size and link count (a
// directory's link count follows the subdirectories it holds).
std::string StateLine(const std::string& path) {
  struct stat st;
  std::string line = path + "\t";
  // A path that cannot be examined gets "-" and still has a line, so its later appearance changes
  // the state as much as an edit would.
  if (::stat(path.c_str(), &st) != 0) return line + "-";
  char values[128];
  // The change time catches a file whose modification time was set back after an edit.
  std::snprintf(values, sizeof values, "%lld.%09ld %lld.%09ld %lld %lu",
                static_cast<long long>(st.st_mtim.tv_sec), st.st_mtim.tv_nsec,
                static_cast<long long>(st.st_ctim.tv_sec), st.st_ctim.tv_nsec,
                static_cast<long long>(st.st_size), static_cast<unsigned long>(st.st_nlink));
  return line + values;
}

// The first 64 KB of a small file, or nothing when it cannot be read.
bool ReadSmallFile(const std::string& path, std::string& text) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[65536];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n < 0) return false;
  text.assign(buffer, static_cast<std::size_t>(n));
  return true;
}

}  // namespace

// Picks two candidate directories, the first match winning for each. The shared one always gets a
// value; the user's stays empty when no absolute home is found, which Choose takes as having no
// private copy.
Places PlacesOf(const Host& host) {
  Places places;
  if (auto cache = host.Env("LOR_MACHINE_CACHE"); cache && !cache->empty()) {
    places.shared = WithoutTrailingSlash(*cache);
  } else if (const std::string beside = host.ProgramDir() + "/machine"; IsDirectory(beside)) {
    // A build tree keeps the catalogue it built beside its programs.
    places.shared = beside;
  } else {
    places.shared = "/var/cache/lor";
  }
  auto xdg = host.Env("XDG_CACHE_HOME");
  if (xdg && !xdg->empty() && (*xdg)[0] == '/') {
    places.user = WithoutTrailingSlash(*xdg) + "/lor";
  } else {
    std::string home;
    if (auto h = host.Env("HOME"); h && !h->empty() && (*h)[0] == '/') {
      home = *h;
    } else if (const passwd* pw = ::getpwuid(::getuid());
               pw && pw->pw_dir && pw->pw_dir[0] == '/') {
      home = pw->pw_dir;
    }
    if (!home.empty()) {
      home = WithoutTrailingSlash(home);
      places.user = (home == "/" ? std::string() : home) + "/.cache/lor";
    }
  }
  return places;
}

std::string SourceRoot(const Host& host) {
  auto root = host.Env("LOR_MACHINE_ROOT");
  if (!root || root->empty()) return "";
  std::string r = WithoutTrailingSlash(*root);
  // The root becomes an empty prefix, so appending "/etc/manpath.config" gives no double slash,
  // and an unset variable and "/" compare equal in the state.
  return r == "/" ? std::string() : r;
}

std::string ManpathConfig(const Host& host) {
  return SourceRoot(host) + "/etc/manpath.config";
}

bool MayRebuild(const std::string& base) {
  if (IsDirectory(base)) return ::access(base.c_str(), W_OK | X_OK) == 0;
  // A base that does not exist yet is made with its missing parents: the
  // nearest directory above it that exists decides.
  std::string_view parent(base);
  // The body runs first because base itself is already known not to be a directory. For
  // "/var/cache/lor" it tries "/var/cache", then "/var", and stops at "/" at the latest.
  do {
    const std::size_t slash = parent.rfind('/');
    parent = slash == std::string_view::npos || slash == 0 ? std::string_view("/")
                                                           : parent.substr(0, slash);
  } while (parent.size() > 1 && !IsDirectory(std::string(parent)));
  // Making an entry in a directory needs both write and search permission.
  return ::access(std::string(parent).c_str(), W_OK | X_OK) == 0;
}

std::string CatalogueOf(const std::string& base) {
  return base + "/current";
}

// Writes the header, the root and one StateLine per path, in the order and format Check reads
// back; the two must change together.
std::string StateOf(const std::string& root, const std::vector<std::string>& paths) {
  std::string state = std::string(kStateHeader) + "\nroot\t" + root + "\n";
  for (const std::string& path : paths) state += StateLine(path) + "\n";
  return state;
}

// Missing means there is nothing to show: the state or lor.ini cannot be read. Stale means a
// catalogue is there but its header, root or a recorded path no longer agrees, so Choose can still
// show it while a new one is made.
Freshness Check(const std::string& base, const std::string& root) {
  std::string state;
  if (!ReadSmallFile(CatalogueOf(base) + "/state", state)) return Freshness::kMissing;
  if (::access((CatalogueOf(base) + "/lor.ini").c_str(), R_OK) != 0) return Freshness::kMissing;
  std::size_t pos = 0;
  auto nextLine = [&](std::string& line) {
    if (pos >= state.size()) return false;
    std::size_t end = state.find('\n', pos);
    if (end == std::string::npos) end = state.size();
    line = state.substr(pos, end - pos);
    pos = end + 1;
    return true;
  };
  std::string line;
  if (!nextLine(line) || line != kStateHeader) return Freshness::kStale;
  if (!nextLine(line) || line != "root\t" + root) return Freshness::kStale;
  while (nextLine(line)) {
    // The values hold no tab, so the last one on the line ends the path even when the path
    // contains tabs.
    std::size_t tab = line.rfind('\t');
    // Rebuilds the line from the file system as it is now and compares text, so one differing
    // time, size or link count is enough.
    if (tab == std::string::npos || StateLine(line.substr(0, tab)) != line) {
      return Freshness::kStale;
    }
  }
  return Freshness::kCurrent;
}

bool RebuildRunning(const std::string& base) {
  int fd = ::open((base + "/lock").c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  // A shared lock is refused while another process holds an exclusive one, and LOCK_NB makes that
  // an immediate answer instead of a wait. If it is granted, the close below gives it up again.
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
  ::close(fd);
  return held;
}

// Decides separately what to show now and what to rebuild. A current shared catalogue wins
// outright; otherwise the shared one is rebuilt if this user may, or has no place of their own,
// and failing that the user's copy is.
Choice Choose(const Places& places, const std::string& root) {
  Choice choice;
  const Freshness shared = Check(places.shared, root);
  if (shared == Freshness::kCurrent) {
    choice.inUse = places.shared;
    return choice;
  }
  if (places.user.empty() || MayRebuild(places.shared)) {
    choice.rebuild = places.shared;
    choice.inUse = places.shared;
    // Until the machine-wide one is made, a copy of the user's own will do.
    if (shared == Freshness::kMissing && !places.user.empty() &&
        Check(places.user, root) != Freshness::kMissing) {
      // Even a stale private copy is better than a shared one that does not exist yet.
      choice.inUse = places.user;
    }
    return choice;
  }
  // The machine-wide one is stale or unreadable and this user cannot rebuild
  // it: the user's own copy, made fresh when it is not.
  const Freshness user = Check(places.user, root);
  choice.inUse = places.user;
  if (user != Freshness::kCurrent) {
    choice.rebuild = places.user;
    // With no private copy yet, a stale shared one is shown while the private one is built. If
    // both are missing, inUse names the private place before anything is there.
    if (user == Freshness::kMissing && shared == Freshness::kStale) choice.inUse = places.shared;
  }
  return choice;
}

void Refresh(Host& host) {
  // A zero wait only asks whether the child has ended and reaps it if so. Clearing the id must
  // come first, since a positive one blocks a new start below.
  if (host.MachineRebuild() > 0 && WaitForChild(host.MachineRebuild(), 0)) {
    host.SetMachineRebuild(-1);
  }
  const Choice choice = Choose(PlacesOf(host), SourceRoot(host));
  host.UseMachineDir(choice.inUse.empty() ? std::string() : CatalogueOf(choice.inUse));
  // The id covers a rebuild this run started; the lock covers one started by another process.
  if (choice.rebuild.empty() || host.MachineRebuild() > 0 || RebuildRunning(choice.rebuild)) {
    return;
  }
  const std::string lorcat = host.ProgramDir() + "/lorcat";
  if (::access(lorcat.c_str(), X_OK) != 0) return;
  // Starts the rebuild without waiting, so the drive set above serves meanwhile. A failed start
  // stores -1, which leaves the next Refresh free to try again.
  host.SetMachineRebuild(
      StartDetached({lorcat, "machine", "--quiet", "--if-stale", "--", choice.rebuild}, environ));
}

// Makes the same choice as Refresh but ignores its rebuild part, so nothing is started.
std::string CatalogueInUse(const Host& host) {
  const Choice choice = Choose(PlacesOf(host), SourceRoot(host));
  return choice.inUse.empty() ? std::string() : CatalogueOf(choice.inUse);
}

void UseCatalogueInPlace(Host& host) {
  host.UseMachineDir(CatalogueInUse(host));
}

void AwaitRebuild(Host& host, int milliseconds) {
  if (host.MachineRebuild() > 0) {
    // On a timeout the id is kept, so a later call can still reap the child.
    if (WaitForChild(host.MachineRebuild(), milliseconds)) host.SetMachineRebuild(-1);
  } else {
    const Choice choice = Choose(PlacesOf(host), SourceRoot(host));
    if (choice.rebuild.empty()) return;
    // Another process's rebuild is not our child and cannot be waited for, so its lock is polled
    // every 20 ms. A limit of 50 allows checks at 0, 20 and 40, hence up to 60 ms of sleep.
    for (int waited = 0; waited < milliseconds && RebuildRunning(choice.rebuild); waited += 20) {
      ::usleep(20000);
    }
  }
  // Chosen afresh, because a rebuild that finished during the wait can change which catalogue is
  // current.
  const Choice choice = Choose(PlacesOf(host), SourceRoot(host));
  if (!choice.inUse.empty()) host.UseMachineDir(CatalogueOf(choice.inUse));
}

// Looks only at the two-character prefix, so "m:" alone counts as well as "M:\doc".
bool OnMachineDrive(std::string_view dosPath) {
  return dosPath.size() >= 2 && (dosPath[0] == 'M' || dosPath[0] == 'm') && dosPath[1] == ':';
}

}  // namespace Dos::Machine
