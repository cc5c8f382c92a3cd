// The Info manuals: one entry per entry of the info directory's "dir" file
// ("* ls: (coreutils)ls invocation.  List directory contents."), grouped into
// topics by its sections. Each node named is rendered to a plain text page of
// the tree, so that any viewer opens it: through "info -f FILE -n NODE -o -"
// when info is installed, otherwise from the info file itself (decompressed,
// the node's text between its separators, the format's control characters
// removed). An info file that the dir file does not list yet brings the
// entries it carries for install-info.
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/machine_builders.h"

namespace MachineTopics {

namespace {

struct DirEntry {
  std::string section;
  std::string name;         // "ls"
  std::string file;         // "coreutils"
  std::string node;         // "ls invocation"
  std::string description;  // "List directory contents."
};

std::string Trim(std::string_view s) {
  std::size_t from = s.find_first_not_of(" \t\r");
  if (from == std::string_view::npos) return "";
  std::size_t to = s.find_last_not_of(" \t\r");
  return std::string(s.substr(from, to - from + 1));
}

// One menu line: "* NAME: (FILE)NODE.  DESCRIPTION"; false for any other.
bool ParseMenuLine(std::string_view line, DirEntry& e) {
  if (!line.starts_with("* ")) return false;
  std::size_t colon = line.find(": (", 2);
  if (colon == std::string_view::npos) return false;
  e.name = Trim(line.substr(2, colon - 2));
  std::size_t open = colon + 2;
  std::size_t close = line.find(')', open);
  if (close == std::string_view::npos) return false;
  e.file = Trim(line.substr(open + 1, close - open - 1));
  // The node ends at a period followed by a blank or the end of the line.
  std::size_t end = close + 1;
  while (end < line.size() &&
         !(line[end] == '.' &&
           (end + 1 == line.size() || line[end + 1] == ' ' || line[end + 1] == '\t'))) {
    ++end;
  }
  e.node = Trim(line.substr(close + 1, end - close - 1));
  if (e.node.empty()) e.node = "Top";
  e.description = end < line.size() ? Trim(line.substr(end + 1)) : "";
  return !e.name.empty() && !e.file.empty();
}

// The entries of a dir file's menu, or of an info file's own dir entries
// (INFO-DIR-SECTION and START-INFO-DIR-ENTRY ... END-INFO-DIR-ENTRY).
std::vector<DirEntry> ParseDir(std::string_view text, bool ownEntries) {
  std::vector<DirEntry> entries;
  std::string section = "Miscellaneous";
  bool inMenu = false;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (ownEntries) {
      if (line.starts_with("INFO-DIR-SECTION ")) {
        section = Trim(line.substr(17));
      } else if (line.starts_with("START-INFO-DIR-ENTRY")) {
        inMenu = true;
      } else if (line.starts_with("END-INFO-DIR-ENTRY")) {
        inMenu = false;
      } else if (line.starts_with("\x1f")) {
        break;  // the first node: the entries come before it
      }
    } else if (!inMenu) {
      inMenu = line.starts_with("* Menu:");
      continue;
    } else if (!line.empty() && line[0] != '*' && line[0] != ' ' && line[0] != '\t') {
      section = Trim(line);
      continue;
    }
    if (!inMenu) continue;
    DirEntry e;
    if (ParseMenuLine(line, e)) {
      e.section = section;
      entries.push_back(std::move(e));
    } else if (!entries.empty() && !line.empty() && (line[0] == ' ' || line[0] == '\t')) {
      // A description that goes on on the next line.
      std::string more = Trim(line);
      if (!more.empty() && !line.starts_with("* ")) {
        std::string& d = entries.back().description;
        d += (d.empty() ? "" : " ") + more;
      }
    }
  }
  return entries;
}

bool ReadPlainFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

// A file's text, decompressed when its name says it is compressed.
bool ReadMaybeCompressed(const std::string& path, std::string& text) {
  static const std::pair<const char*, const char*> kTools[] = {
      {".gz", "gzip"}, {".bz2", "bzip2"}, {".xz", "xz"}};
  for (const auto& [suffix, tool] : kTools) {
    if (!std::string_view(path).ends_with(suffix)) continue;
    auto program = FindTool(tool);
    return program && Capture({*program, "-dc", "--", path}, text);
  }
  return ReadPlainFile(path, text);
}

// The file of an info manual in dir: "coreutils" is coreutils.info.gz,
// coreutils.gz, coreutils.info, ...; "" when there is none.
std::string FindInfoFile(const std::string& dir, const std::string& name) {
  for (const char* stem : {".info", ""}) {
    for (const char* suffix : {"", ".gz", ".xz", ".bz2"}) {
      std::string path = dir + "/" + name + stem + suffix;
      struct stat st;
      if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
    }
  }
  return "";
}

// The nodes of one info manual, its split parts included: node name -> text.
class InfoManual {
 public:
  InfoManual(const std::string& dir, const std::string& path) {
    std::string text;
    if (!ReadMaybeCompressed(path, text)) return;
    std::vector<std::string> parts;
    Split(text, &parts);
    for (const std::string& part : parts) {
      std::string partPath = FindInfoFile(dir, part);
      if (partPath.empty()) partPath = FindInfoFile(dir, part.substr(0, part.rfind('.')));
      std::string partText;
      if (!partPath.empty() && ReadMaybeCompressed(partPath, partText)) Split(partText, nullptr);
    }
  }
  std::optional<std::string> Node(const std::string& name) const {
    if (auto it = nodes_.find(name); it != nodes_.end()) return it->second;
    for (const auto& [n, text] : nodes_) {
      if (UpperKey(n) == UpperKey(name)) return text;
    }
    return std::nullopt;
  }

 private:
  // The nodes between the separators (0x1F); the names of the split parts
  // from the Indirect table when parts is given.
  void Split(const std::string& text, std::vector<std::string>* parts) {
    std::size_t pos = text.find('\x1f');
    while (pos != std::string::npos) {
      std::size_t next = text.find('\x1f', pos + 1);
      std::string_view chunk(text.data() + pos + 1,
                             (next == std::string::npos ? text.size() : next) - pos - 1);
      pos = next;
      if (!chunk.empty() && chunk[0] == '\f') chunk.remove_prefix(1);
      if (!chunk.empty() && chunk[0] == '\n') chunk.remove_prefix(1);
      std::size_t lineEnd = chunk.find('\n');
      std::string_view header = chunk.substr(0, lineEnd);
      if (header.starts_with("Indirect:")) {
        if (!parts) continue;
        std::size_t p = lineEnd;
        while (p != std::string_view::npos && p + 1 < chunk.size()) {
          std::size_t e = chunk.find('\n', p + 1);
          std::string_view line =
              chunk.substr(p + 1, (e == std::string_view::npos ? chunk.size() : e) - p - 1);
          if (std::size_t c = line.find(':'); c != std::string_view::npos) {
            parts->emplace_back(line.substr(0, c));
          }
          p = e;
        }
        continue;
      }
      std::size_t at = header.find("Node: ");
      if (at == std::string_view::npos) continue;
      std::size_t nameEnd = header.find_first_of(",\t", at + 6);
      std::string name = Trim(header.substr(
          at + 6, nameEnd == std::string_view::npos ? std::string_view::npos : nameEnd - at - 6));
      nodes_.emplace(name, Clean(chunk));
    }
  }
  // The text without the format's control characters: the index markers
  // ("\0\b[index\0\b]") go whole, other control characters but tab and line end.
  static std::string Clean(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\0' && i + 2 < text.size() && text[i + 1] == '\b' && text[i + 2] == '[') {
        std::size_t close = text.find(std::string_view("\0\b]", 3), i + 3);
        i = close == std::string_view::npos ? text.size() : close + 2;
        continue;
      }
      auto c = static_cast<unsigned char>(text[i]);
      if (c < 32 && c != '\n' && c != '\t') continue;
      if (c == 127) continue;
      out += text[i];
    }
    while (!out.empty() && out.back() == '\n') out.pop_back();
    return out + "\n";
  }
  std::map<std::string, std::string> nodes_;
};

}  // namespace

bool BuildInfoManuals(const std::string& infoDir, Progress& progress, Tree& tree,
                      std::string& error) {
  std::string dirText;
  std::vector<DirEntry> entries;
  if (ReadPlainFile(infoDir + "/dir", dirText)) entries = ParseDir(dirText, false);
  // The info files the dir file does not name yet: their own entries.
  std::set<std::string> named;
  for (const DirEntry& e : entries) named.insert(UpperKey(e.file));
  for (const std::string& n : ListDirectory(infoDir)) {
    std::string_view name(n);
    for (std::string_view suffix : {".gz", ".xz", ".bz2"}) {
      if (name.ends_with(suffix)) name.remove_suffix(suffix.size());
    }
    if (!name.ends_with(".info")) continue;  // split parts end in .info-N
    name.remove_suffix(5);
    if (named.count(UpperKey(name))) continue;
    std::string text;
    if (!ReadMaybeCompressed(infoDir + "/" + n, text)) continue;
    for (DirEntry& e : ParseDir(text, true)) entries.push_back(std::move(e));
    named.insert(UpperKey(name));
  }
  if (entries.empty()) {
    error = "the info directory " + infoDir + " lists no manual";
    return false;
  }

  tree.directory = "info";
  tree.root = {"Info manuals", "The GNU info manuals of this machine", "info\\index.lor",
               LorLib::kTopic};
  auto info = FindTool("info");
  std::map<std::string, std::optional<InfoManual>> manuals;          // file -> its nodes
  std::map<std::pair<std::string, std::string>, std::string> pages;  // (file, node) -> File
  std::map<std::string, std::vector<Item>> sections;
  std::vector<std::string> sectionOrder;
  std::size_t rendered = 0;
  for (const DirEntry& e : entries) {
    std::string path = FindInfoFile(infoDir, e.file);
    if (path.empty()) continue;
    auto key = std::make_pair(UpperKey(e.file), e.node);
    auto page = pages.find(key);
    if (page == pages.end()) {
      std::string text;
      bool made =
          info && Capture({*info, "-f", path, "-n", e.node, "-o", "-"}, text) && !text.empty();
      if (!made) {
        auto [m, added] = manuals.try_emplace(UpperKey(e.file));
        if (added) m->second.emplace(infoDir, path);
        auto node = m->second->Node(e.node);
        made = node.has_value();
        if (made) text = *node;
      }
      if (!made) continue;
      std::string file = "text\\" + std::to_string(++rendered) + ".txt";
      tree.texts.emplace_back("text/" + std::to_string(rendered) + ".txt", std::move(text));
      page = pages.emplace(key, file).first;
      progress.Show(std::to_string(rendered) + " info nodes rendered");
    }
    if (!sections.count(e.section)) sectionOrder.push_back(e.section);
    sections[e.section].push_back(
        {ToCodePage437(e.name), ToCodePage437(e.description), page->second, LorLib::kLorPage});
  }
  if (sections.empty()) {
    error = "no node that the info directory " + infoDir + " lists could be read";
    return false;
  }
  std::vector<Item> topics;
  std::vector<NameWish> topicWishes;
  std::size_t number = 0;
  for (const std::string& section : sectionOrder) {
    std::vector<Item>& items = sections[section];
    std::vector<NameWish> wishes;
    for (const Item& item : items) wishes.push_back({item.name, ""});
    std::vector<std::string> names = UniqueNames(wishes);
    for (std::size_t i = 0; i < items.size(); ++i) items[i].name = names[i];
    std::string base = "i" + std::to_string(++number);
    std::string title = ToCodePage437(section);
    topics.push_back({"", title, base + ".lor", LorLib::kTopic});
    topicWishes.push_back({title, ""});
    PlaceItems(tree, std::move(items), base, "");
  }
  std::vector<std::string> names = UniqueNames(topicWishes);
  for (std::size_t i = 0; i < topics.size(); ++i) topics[i].name = names[i];
  tree.databases.push_back({"index.lor", std::move(topics)});
  return true;
}

}  // namespace MachineTopics
