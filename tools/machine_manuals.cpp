// The Manuals: the manual pages of this machine, one topic per section.
//
// The names and summaries of the manual pages come from the index that man-db
// keeps for apropos and whatis, listed once by man-db's own accessdb, and the
// section directories are read once each to check that every page named is
// there: no page file is opened.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/pasfun.h"
#include "tools/machine_builders.h"
#include "tools/machine_topics.h"

namespace fs = std::filesystem;

namespace MachineTopics {

namespace {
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

bool BuildManuals(const std::string& config, Progress& progress, Tree& tree, std::size_t& stale,
                  std::string& error) {
  bool readable = false;
  std::vector<ManTree> trees = ManTrees(config, readable);
  if (!readable) {
    error = config + ": cannot be read";
    return false;
  }
  if (trees.empty()) {
    error =
        "no manual page index found (" + config + " maps no manual tree to an index that exists)";
    return false;
  }
  auto accessdb = FindTool("accessdb");
  if (!accessdb) {
    error = "accessdb (from man-db) is not installed";
    return false;
  }
  std::vector<Page> pages;
  for (const ManTree& t : trees) {
    std::string listing;
    if (!Capture({*accessdb, t.database}, listing)) {
      error = "accessdb could not read " + t.database;
      return false;
    }
    ParseListing(listing, t.root, pages, stale);
    progress.Show(std::to_string(pages.size()) + " manual pages read");
  }
  if (pages.empty()) {
    error = "the manual page index names no page that is installed";
    return false;
  }

  // One topic per section directory, the suffixed sections (3ssl, 3perl)
  // inside their section. In each, the page of the section itself comes
  // before another of the same name, and the first tree before later ones.
  std::map<std::string, std::vector<const Page*>> sections;
  for (const Page& p : pages) sections[p.section].push_back(&p);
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

  return true;
}

std::vector<std::string> ManualSources(const std::string& config) {
  bool readable = false;
  std::vector<std::string> sources{config};
  for (const ManTree& t : ManTrees(config, readable)) {
    sources.push_back(t.root);
    sources.push_back(t.database);
  }
  return sources;
}

int WriteManuals(const std::string& dir, const Options& options) {
  Progress progress(options.quiet);
  std::string config = options.from.empty() ? "/etc/manpath.config" : options.from;
  Tree tree;
  std::size_t stale = 0;
  std::string error;
  if (!BuildManuals(config, progress, tree, stale, error)) {
    std::cerr << "lorcat: " << error << "; nothing changed\n";
    return 1;
  }
  std::size_t pages = 0;
  for (const Database& d : tree.databases) {
    for (const Item& item : d.items) pages += item.type == LorLib::kLorPage ? 1 : 0;
  }
  progress.Show("writing " + std::to_string(pages) + " manual pages");
  int status = WriteTree(dir, tree);
  if (status == 0 && stale > 0 && !options.quiet) {
    std::cerr << "lorcat: " << stale
              << " entries of the index name no installed file (run mandb to bring it up to "
                 "date); left out\n";
  }
  progress.Done(std::to_string(pages) + " manual pages written");
  return status;
}

}  // namespace MachineTopics
