// The Package docs: the documents of the installed packages, one topic per
// package, found by walking the document root; what a file is follows from
// its name, or, for a name that says nothing, from the start of its text.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "db/dos_text.h"
#include "tools/machine_builders.h"
#include "tools/machine_topics.h"

namespace fs = std::filesystem;

namespace MachineTopics {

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
    {"changelog*", nullptr, "Changes from release to release"},
    {"CHANGES*", nullptr, "Changes from release to release"},
    {"COMPAT*", nullptr, "Compatibility with earlier releases"},
    {"INTRO*", nullptr, "An introduction"},
    {"POSIX*", nullptr, "Conformance to POSIX"},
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

// Extensions of files that are never text to read.
constexpr const char* kBinaryExtensions[] = {
    "png", "jpg",   "jpeg", "gif", "ico",  "bmp",  "svg",   "pdf", "ps",  "eps",
    "dvi", "zip",   "tar",  "tgz", "deb",  "so",   "a",     "o",   "mo",  "gmo",
    "pyc", "class", "jar",  "ttf", "otf",  "woff", "woff2", "db",  "bin", "exe",
    "dll", "wasm",  "zst",  "lz",  "lzma", "Z",    "7z",    "rar", "xcf"};

bool IsBinaryExtension(std::string_view ext) {
  for (const char* e : kBinaryExtensions) {
    if (EqualIgnoringCase(ext, e)) return true;
  }
  return false;
}

bool IsCompressed(std::string_view name) {
  return WithoutCompression(name).size() != name.size();
}

// true when the start of a file reads as text: no NUL byte, and UTF-8 (a
// sequence cut by the end of the sample aside).
bool LooksLikeText(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char buffer[4096];
  ssize_t n = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  if (n <= 0) return false;
  std::string_view sample(buffer, static_cast<std::size_t>(n));
  if (sample.find('\0') != std::string_view::npos) return false;
  std::size_t pos = 0;
  while (pos < sample.size()) {
    const std::size_t at = pos;
    char32_t u = 0;
    if (!Dos::DecodeUtf8(sample, pos, u) && sample.size() - at > 3) return false;
  }
  return true;
}

bool IsHtml(std::string_view name) {
  std::string_view n = WithoutCompression(name);
  std::size_t dot = n.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string_view ext = n.substr(dot + 1);
  return EqualIgnoringCase(ext, "html") || EqualIgnoringCase(ext, "htm") ||
         EqualIgnoringCase(ext, "xhtml");
}

// What a file is, from its name and (for a name that says nothing) the start
// of its text; nothing for a file that is not one to read.
std::optional<std::pair<std::string, std::string>> WhatDocument(const std::string& path,
                                                                std::string_view fileName) {
  if (auto known = DescribeDocument(fileName)) return known;
  std::string_view name = WithoutCompression(fileName);
  std::size_t dot = name.rfind('.');
  const bool extensionLess = dot == std::string_view::npos || dot == 0;
  if (!extensionLess && IsBinaryExtension(name.substr(dot + 1))) return std::nullopt;
  if (IsCompressed(fileName)) {
    // A compressed file is not opened: one without an extension is text.
    if (!extensionLess) return std::nullopt;
  } else if (!LooksLikeText(path)) {
    return std::nullopt;
  }
  return std::make_pair(std::string(name), std::string("Text"));
}

// The one-line descriptions of the installed packages, from dpkg's status file.
std::unordered_map<std::string, std::string> PackageSynopses(const std::string& statusFile) {
  std::unordered_map<std::string, std::string> synopses;
  std::ifstream in(statusFile);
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

// The identity of a directory, to visit each once.
using Identity = std::pair<dev_t, ino_t>;

// The start page of a manual of several HTML pages in dir: index.html (or
// .htm) beside at least one more HTML page; "" when dir holds none.
std::string ManualIndex(const std::vector<std::string>& names) {
  std::size_t html = 0;
  std::string index;
  for (const std::string& n : names) {
    if (!IsHtml(n)) continue;
    ++html;
    std::string_view bare = WithoutCompression(n);
    if ((EqualIgnoringCase(bare, "index.html") || EqualIgnoringCase(bare, "index.htm")) &&
        (index.empty() || n < index)) {
      index = n;
    }
  }
  return html >= 2 ? index : std::string();
}

// The readable documents under dir, subdirectories included (to a depth of
// four), in name order. A directory is visited once, by its identity, so a
// link back up (loop -> ..) adds nothing; the HTML pages of a manual of
// several pages are its index page alone, their subdirectories left out.
void CollectDocuments(const std::string& dir, const std::string& relative, int depth,
                      std::set<Identity>& visited, std::vector<Document>& out) {
  const std::vector<std::string> names = ListDirectory(dir);
  const std::string manualIndex = ManualIndex(names);
  for (const std::string& n : names) {
    std::string path = dir + "/" + n;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      if (!manualIndex.empty() || depth >= 4) continue;
      if (!visited.insert({st.st_dev, st.st_ino}).second) continue;
      CollectDocuments(path, relative + n + "/", depth + 1, visited, out);
      continue;
    }
    if (!S_ISREG(st.st_mode) || ::access(path.c_str(), R_OK) != 0) continue;
    std::string description;
    std::string name = n;
    if (!manualIndex.empty() && IsHtml(n)) {
      if (n != manualIndex) continue;
      std::size_t pages = 0;
      for (const std::string& other : names) pages += IsHtml(other) ? 1 : 0;
      description = "HTML manual, " + std::to_string(pages) + " pages";
    } else {
      auto what = WhatDocument(path, n);
      if (!what) continue;
      name = what->first;
      description = what->second;
    }
    if (!relative.empty()) {
      std::string where = description + " in " + relative;
      if (where.back() == '/' && where.size() - 1 <= kDescriptionSize) where.pop_back();
      description = where.size() <= kDescriptionSize ? where : description;
    }
    out.push_back({ToCodePage437(name), ToCodePage437(description), path});
  }
}

}  // namespace

bool BuildPackageDocs(const std::string& docRoot, const std::string& statusFile, Progress& progress,
                      Tree& tree, std::size_t& count, std::string& error) {
  std::string root = docRoot;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  std::error_code ec;
  if (!fs::is_directory(root, ec)) {
    error = root + ": no such directory";
    return false;
  }
  std::unordered_map<std::string, std::string> synopses = PackageSynopses(statusFile);

  struct Package {
    std::string name;
    std::string linkedTo;  // a package whose documents these are (a Debian link)
    std::vector<Document> documents;
  };
  std::vector<Package> packages;
  count = 0;
  // Every directory is visited once in the whole walk, the packages' own
  // first: a link into another package's directory adds nothing.
  std::set<Identity> visited;
  const std::vector<std::string> directories = ListDirectory(root);
  for (const std::string& n : directories) {
    struct stat st;
    if (::lstat((root + "/" + n).c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      visited.insert({st.st_dev, st.st_ino});
    }
  }
  for (const std::string& n : directories) {
    std::string path = root + "/" + n;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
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
    visited.insert({st.st_dev, st.st_ino});
    CollectDocuments(path, "", 0, visited, p.documents);
    count += p.documents.size();
    if (!p.documents.empty()) packages.push_back(std::move(p));
    progress.Show(std::to_string(count) + " documents in " + std::to_string(packages.size()) +
                  " packages");
  }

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
    error = root + " holds no documents to read";
    return false;
  }
  std::vector<std::string> names = UniqueNames(wishes);
  for (std::size_t i = 0; i < topics.size(); ++i) topics[i].name = names[i];
  PlaceItems(tree, std::move(topics), "index", "");
  return true;
}

int WritePackageDocs(const std::string& dir, const Options& options) {
  Progress progress(options.quiet);
  Tree tree;
  std::size_t count = 0;
  std::string error;
  if (!BuildPackageDocs(options.from.empty() ? "/usr/share/doc" : options.from,
                        "/var/lib/dpkg/status", progress, tree, count, error)) {
    std::cerr << "lorcat: " << error << "; nothing changed\n";
    return 1;
  }
  int status = WriteTree(dir, tree);
  progress.Done(std::to_string(count) + " documents written");
  return status;
}

}  // namespace MachineTopics
