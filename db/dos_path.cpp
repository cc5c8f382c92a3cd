// The mapping from DOS paths to host paths, and the directory search built on it.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "db/dos.h"

namespace Dos {

namespace {

char AsciiLower(char c) {
  return PasFun::LowerChar(c);
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

// The 8.3 form the program itself gives a name when it cuts one (SplitFileName):
// the base up to the first dot cut at 8, the extension from that dot cut at a
// dot and 3 characters. "README.markdown" becomes "README.mar".
std::string ShortForm(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string base(name.substr(0, dot).substr(0, 8));
  if (dot == std::string_view::npos) return base;
  return base + std::string(name.substr(dot, 4));
}

std::string Join(const std::string& dir, std::string_view name) {
  if (!dir.empty() && dir.back() == '/') return dir + std::string(name);
  return dir + "/" + std::string(name);
}

bool EntryExists(const std::string& hostPath) {
  struct stat st;
  return ::lstat(hostPath.c_str(), &st) == 0;
}

// The components of a path, separators of both kinds, repeated ones counting as one.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  while (pos < path.size()) {
    while (pos < path.size() && IsSeparator(path[pos])) ++pos;
    std::size_t start = pos;
    while (pos < path.size() && !IsSeparator(path[pos])) ++pos;
    if (pos > start) parts.push_back(path.substr(start, pos - start));
  }
  return parts;
}

std::vector<std::string> SplitHostPath(const std::string& path) {
  std::vector<std::string> parts;
  for (auto p : Components(path)) parts.emplace_back(p);
  return parts;
}

// Where a DOS path starts on the host: the directory its components are taken
// from, and components already fixed above it that ".." may take back.
struct Origin {
  std::string root;
  std::vector<std::string> fixed;
};

// DOS '*' and '?' over one name, ignoring case: '*' any run, '?' one character.
bool WildMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || AsciiLower(pattern[p]) == AsciiLower(name[n]))) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

std::optional<std::string> MatchComponent(const std::string& hostDir, std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The exact name needs no directory listing.
  if (EntryExists(Join(hostDir, name))) return std::string(name);
  std::vector<std::string> names = ReadDirectory(hostDir);
  // Byte order decides between candidates, so every operation picks the same one.
  const std::string* best = nullptr;
  auto consider = [&best](const std::string& candidate) {
    if (!best || PasFun::Compare(candidate, *best) < 0) best = &candidate;
  };
  for (const auto& n : names) {
    if (EqualIgnoringCase(n, name)) consider(n);
  }
  if (best) return *best;
  for (const auto& n : names) {
    if (EqualIgnoringCase(ShortForm(n), name)) consider(n);
  }
  if (best) return *best;
  return std::nullopt;
}

std::optional<std::string> Host::MapPath(std::string_view dosPath) const {
  return MapPathFrom(dosPath, true);
}

// The UTF-8 form of a DOS name with characters beyond ASCII (code page 437
// "caf\x82" is "café"), or nothing for an ASCII name. Host names are looked
// up in it whatever the locale, so a catalogue reads the same in every one.
std::optional<std::string> Host::Utf8Name(std::string_view component) {
  bool beyondAscii = false;
  for (char c : component) beyondAscii = beyondAscii || static_cast<unsigned char>(c) >= 0x80;
  if (!beyondAscii) return std::nullopt;
  return HostTextOf(component, Charset::kUtf8);
}

std::optional<std::string> Host::MapPathFrom(std::string_view dosPath, bool dosText) const {
  Origin origin;
  if (dosPath.size() >= 2 && PasFun::IsLetter(static_cast<unsigned char>(dosPath[0])) &&
      dosPath[1] == ':') {
    // C: is the catalogue, M: the machine's documents; no other letter names
    // anything. The program never changes directory on a drive, so "C:NAME"
    // is taken from its root, as "C:\NAME" is.
    const char letter = PasFun::UpperChar(dosPath[0]);
    if (letter == 'C') {
      origin.root = driveC_;
    } else if (letter == 'M' && !machineDir_.empty()) {
      origin.root = machineDir_;
    } else {
      return std::nullopt;
    }
    dosPath.remove_prefix(2);
  } else if (!dosPath.empty() && IsSeparator(dosPath[0])) {
    origin.root = "/";
  } else {
    // Relative to the current directory, which ".." may climb out of up to "/".
    origin.root = "/";
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) origin.fixed = SplitHostPath(buffer);
  }

  std::vector<std::string> parts = std::move(origin.fixed);
  auto current = [&]() {
    std::string dir = origin.root;
    for (const auto& p : parts) dir = Join(dir, p);
    return dir;
  };
  for (std::string_view component : Components(dosPath)) {
    if (component == ".") continue;
    if (component == "..") {
      // Taken as text: never above the origin's root (drive C: or "/").
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // The name as it is stored first (a host name kept byte for byte), then
    // its UTF-8 form; a new name is created in the UTF-8 form in a UTF-8
    // locale (as a program given the locale's text would create it), else as
    // it is stored.
    const std::string dir = current();
    auto match = MatchComponent(dir, component);
    std::optional<std::string> utf8Name;
    if (!match && dosText) utf8Name = Utf8Name(component);
    if (!match && utf8Name) match = MatchComponent(dir, *utf8Name);
    if (!match && utf8Name && TextCharset() == Charset::kUtf8) match = utf8Name;
    parts.push_back(match ? *match : std::string(component));
  }
  return current();
}

bool Host::FindFirst(std::string_view pattern) const {
  std::size_t lastSeparator = pattern.find_last_of("\\/");
  std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  if (nameStart == 0 && pattern.size() >= 2 && pattern[1] == ':') nameStart = 2;
  std::string_view name = pattern.substr(nameStart);
  // DOS finds nothing for a name that ends in a separator.
  if (name.empty()) return false;

  if (name.find_first_of("*?") == std::string_view::npos) {
    auto hostPath = MapPath(pattern);
    return hostPath && EntryExists(*hostPath);
  }
  auto hostDir = MapPath(pattern.substr(0, nameStart));
  if (!hostDir) return false;
  // "*.*" is everything to DOS, names without an extension included.
  if (name == "*.*") name = "*";
  for (const auto& entry : ReadDirectory(*hostDir)) {
    if (WildMatch(name, entry) || WildMatch(name, ShortForm(entry))) return true;
  }
  return false;
}

std::vector<std::string> ReadDirectory(const std::string& hostDir) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(hostDir.c_str());
  if (!dir) return names;
  while (const dirent* e = ::readdir(dir)) {
    std::string_view n(e->d_name);
    if (n == "." || n == "..") continue;
    names.emplace_back(n);
  }
  ::closedir(dir);
  return names;
}

}  // namespace Dos
