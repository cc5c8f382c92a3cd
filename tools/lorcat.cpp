// lorcat: a catalogue tree as text, and text as a catalogue tree.
//
//   lorcat dump [ROOT]                 prints the manifest of a whole tree
//   lorcat check [--repair] [ROOT]     lists the databases with a fault (lorcat_check.cpp)
//   lorcat build [--force] MANIFEST DIR  writes the database files of a tree
//   lorcat man [DIR], lorcat docs [DIR]  the machine's manual pages and package
//                                       documents as topics of a catalogue
//   lorcat machine [BASE]               the machine's documents catalogue (drive
//                                       M:), machine_catalogue.cpp
//   lorcat index [DIR]                 builds or refreshes the full-text index
//
// The database files are read and written through LorLib, as the browser reads
// and changes them: the first entry of a database by the create path, every
// further one by AddEntry, so the order by title-case Name and the rule of one
// entry per Name hold as they would after adding the entries one by one.
//
// A build writes nothing until the whole manifest has been read without an
// error and every database file has been written into a staging directory
// inside DIR; only then are the files moved into place.

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "db/dos.h"
#include "db/entry_types.h"
#include "db/filesys2.h"
#include "db/lorlib.h"
#include "db/lorlib_catalogue.h"
#include "db/pasfun.h"
#include "db/text_index.h"
#include "tools/catalogue_text.h"
#include "tools/lorcat_check.h"
#include "tools/machine_topics.h"
#include "tools/staging.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "Usage: lorcat dump [ROOT]\n"
    "       lorcat check [--repair] [ROOT]\n"
    "       lorcat build [--force] MANIFEST DIR\n"
    "       lorcat man [--quiet] [--config FILE] [DIR]\n"
    "       lorcat docs [--quiet] [--from DOCDIR] [DIR]\n"
    "       lorcat machine [--quiet] [--if-stale] [DIR]\n"
    "       lorcat machine --topics DIR\n"
    "       lorcat index [--quiet] [--full] [DIR]\n"
    "       lorcat --help\n";

constexpr const char* kHelp =
    "lorcat: the catalogue of Lor as text, and text as a catalogue.\n"
    "\n"
    "  lorcat dump [ROOT]\n"
    "      Prints the manifest of the whole tree whose root database is ROOT (a\n"
    "      file, or a directory holding lor.ini; default: the catalogue lor\n"
    "      uses). Every database file reached from the root through its topics\n"
    "      is listed once. An entry stored twice, byte for byte (what a change\n"
    "      stopped midway leaves), is written once, with a line on standard error.\n"
    "  lorcat check [--repair] [ROOT]\n"
    "      Lists every database of the tree with a fault: an entry stored twice\n"
    "      byte for byte, entries out of order, one Name in two different\n"
    "      entries, a count beyond the entries the file holds. Exit code 1 when\n"
    "      it finds one. --repair removes the byte-identical copies (each file\n"
    "      under the lock the browser's changes take) and reports the rest.\n"
    "  lorcat build [--force] MANIFEST DIR\n"
    "      Writes the database files of the tree described by MANIFEST (\"-\" for\n"
    "      standard input) into DIR: DIR/lor.ini and the database of every topic\n"
    "      that has entries listed under it. A dump records the directory it\n"
    "      came from (its \"# source:\" line); build copies from there the files\n"
    "      that relative Files of pages, help files and programs name, under\n"
    "      their names there (a File outside that catalogue is left as it is).\n"
    "      A manifest with errors gets one line per error (MANIFEST:LINE: ...),\n"
    "      at most 20 and then how many more, and nothing is written. A\n"
    "      database file that already exists is replaced only with --force (a\n"
    "      copied file too); a topic listed with no entries then loses its old\n"
    "      database file too.\n"
    "  lorcat man [--quiet] [--config FILE] [DIR]\n"
    "      Writes the installed manual pages into the catalogue at DIR as the\n"
    "      topic \"Manuals\" of its root: one topic per section (\"1 User\n"
    "      commands\", ...; 3perl and 3ssl inside 3), one entry per page with the\n"
    "      page's summary and the path of its source. Names and summaries come\n"
    "      from the index of man-db (read with its accessdb), the indexes that\n"
    "      the MANDB_MAP lines of FILE name (default /etc/manpath.config).\n"
    "  lorcat docs [--quiet] [--from DOCDIR] [DIR]\n"
    "      Writes the documents of the installed packages (DOCDIR, default\n"
    "      /usr/share/doc) as the topic \"Package docs\": one topic per package,\n"
    "      one entry per file to read (README, NEWS, changelog, copyright, .txt,\n"
    "      .md, .html ...).\n"
    "      Run again, man and docs replace their own topic and its directory\n"
    "      (DIR/manuals, DIR/pkgdocs) and nothing else. A Name longer than 15\n"
    "      characters, or taken twice in a topic, becomes \"name(3posix)\" or a\n"
    "      DOS-style cut (\"gcloud_alpha~12\"); a path longer than a File holds\n"
    "      is reached through a link in the topic's links directory. DIR\n"
    "      defaults to the catalogue lor uses (LOR_HOME, see lor(1)). --quiet\n"
    "      drops the progress shown when a run takes over a second.\n"
    "  lorcat machine [--quiet] [--if-stale] [DIR]\n"
    "      Rebuilds the machine's documents catalogue, which every user's\n"
    "      catalogue reaches through drive M: (its topics \"Manuals\", \"Info\n"
    "      manuals\" and \"Package docs\" have Files M:\\manuals.lor, M:\\info.lor\n"
    "      and M:\\pkgdocs.lor): the manual pages as lorcat man writes them, one\n"
    "      entry per entry of the info directory (/usr/share/info/dir, and the\n"
    "      entries of info files it does not list yet), each node rendered to a\n"
    "      text page, and the package documents. DIR defaults to /var/cache/lor\n"
    "      (LOR_MACHINE_CACHE names another; a build tree keeps its own in\n"
    "      \"machine\" beside lor19) for root or a user who may write it, else\n"
    "      to ${XDG_CACHE_HOME:-~/.cache}/lor. The catalogue is written whole\n"
    "      into DIR/gen-XXXXXX and put in place by renaming a new DIR/current\n"
    "      link over the old one, under the lock DIR/lock. It records the state\n"
    "      of its sources (man-db's index, /usr/share/man, /usr/share/info and\n"
    "      its dir, /usr/share/doc, /var/lib/dpkg/info); lor compares it at each\n"
    "      start and on entering a machine topic, and runs lorcat machine\n"
    "      --if-stale (which does nothing when the catalogue is current) in the\n"
    "      background when it differs. LOR_MACHINE_ROOT names a directory that\n"
    "      stands for / in every source path (a test's fake machine).\n"
    "  lorcat machine --topics DIR\n"
    "      Adds the three topic entries that name the machine catalogue to the\n"
    "      root of the catalogue at DIR (in place of a Manuals or Package docs\n"
    "      that lorcat man or docs wrote there, whose directories go).\n"
    "\n"
    "The manifest: one line per entry, four fields separated by blanks:\n"
    "\n"
    "  TYPE \"Name\" \"File\" \"Description\"\n"
    "\n"
    "  TYPE   topic, page, help, program, zpage, zhelp, zprogram (the compressed\n"
    "         page, help file and program), or the type code as a number 0..65535.\n"
    "  Name   up to 15 bytes; Description up to 41; File up to 64.\n"
    "  The text is in the locale's character set: in a UTF-8 locale each\n"
    "  character is stored as its code page 437 byte (an e with an acute\n"
    "  accent as 130), and a character code page 437 lacks is an error naming\n"
    "  its line; in any other locale the text is ASCII. Inside the quotes\n"
    "  every character stands for itself, except %HH: the byte with\n"
    "  hexadecimal value HH. Dump writes %, \", bytes below 32 and 127 this\n"
    "  way (%25 %22 %09 ...), and bytes above 127 too outside a UTF-8 locale\n"
    "  (%82), so every byte of a field comes back\n"
    "  exactly; a raw control byte or %00 in a field is an error.\n"
    "\n"
    "  The entries of a topic follow the topic's line, indented two blanks more.\n"
    "  A topic's File names its database file, relative to the directory of the\n"
    "  database that holds the topic, and cut to 8.3 as the browser cuts it when\n"
    "  it descends (catalog\\using.lor). Only databases inside DIR are written: a\n"
    "  topic whose File has a drive other than C:, starts with a separator or\n"
    "  has two words can have no entries listed (dump notes such a topic).\n"
    "  Several topics may name one database; its entries are listed under one\n"
    "  of them only.\n"
    "\n"
    "  Blank lines and lines whose first non-blank character is # are ignored.\n"
    "  Entries may come in any order; a build stores them in the order of their\n"
    "  title-case Names and refuses two Names in one topic that differ only in\n"
    "  case. Dump writes them in stored order with fixed columns, so dump, build\n"
    "  and dump again give the same text (but for the \"# source:\" line).\n"
    "\n"
    "Exit status: 0 done; 1 a bad manifest, an existing catalogue, a damaged\n"
    "database (dump prints what it can read) or a file that cannot be read or\n"
    "written; 2 a usage error.\n";

constexpr const char* kDumpHeader =
    "# Lor catalogue manifest (lorcat dump; lorcat --help describes it).\n"
    "# TYPE \"Name\" \"File\" \"Description\"; a topic's entries follow it, indented.\n";

// Column widths of a dump line: type word, quoted Name, quoted File.
constexpr std::size_t kTypeWidth = 8;
constexpr std::size_t kNameWidth = 17;
constexpr std::size_t kFileWidth = 24;

// ---------------------------------------------------------------- text fields

// The locale's character set, read once: fields are written and read in it.
Dos::Charset FieldCharset() {
  static const Dos::Charset charset = CatalogueText::LocaleCharset();
  return charset;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char ch : text)
    CatalogueText::AppendFieldByte(out, static_cast<unsigned char>(ch), FieldCharset());
  out += '"';
  return out;
}

// Padded to a width in characters (a UTF-8 field's bytes are more).
std::string PadTo(std::string s, std::size_t width) {
  std::size_t shown = 0;
  for (char c : s) shown += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  if (shown < width) s.append(width - shown, ' ');
  return s;
}

std::string TypeWord(std::uint16_t type) {
  const std::string_view word = LorLib::TypeRow(type).lorcatWord;
  return word.empty() ? std::to_string(type) : std::string(word);
}

std::string EntryLine(const LorLib::Entry& e, std::size_t depth) {
  std::string line(2 * depth, ' ');
  line += PadTo(TypeWord(e.Type()), kTypeWidth) + ' ';
  line += PadTo(Quote(e.name.View()), kNameWidth) + ' ';
  line += PadTo(Quote(e.file.View()), kFileWidth) + ' ';
  line += Quote(e.description.View());
  return line;
}

// ------------------------------------------------------------- the tree rules

// The database file a topic names: its File resolved against the database that
// holds it, by the rule the browser and the search apply when they descend,
// cut at the 128 characters of a database name.
std::string ResolveTopicFile(std::string_view file, std::string_view base) {
  PasFun::Str<128> database;
  database.Assign(LorLib::EntryFilePath(file, base));
  return database.ToString();
}

// The components of a DOS path after its drive, split at either separator,
// with "." dropped and ".." taking back the component before it (never above
// drive C:, as the path mapping takes them).
std::vector<std::string> Components(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') path.remove_prefix(2);
  std::vector<std::string> parts;
  std::string part;
  auto take = [&]() {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  for (char c : path) {
    if (Dos::IsSeparator(c)) {
      take();
    } else {
      part += c;
    }
  }
  take();
  return parts;
}

// A database inside the catalogue: one word on drive C:. lorcat follows (dump)
// and writes (build) only these.
bool InsideCatalogue(std::string_view resolved) {
  if (resolved.size() < 3 || PasFun::UpperChar(resolved[0]) != 'C' || resolved[1] != ':') {
    return false;
  }
  if (resolved.find(' ') != std::string_view::npos) return false;
  return !Components(resolved).empty();
}

// One key per database file as the path mapping sees it: case, the choice of
// separator and repeated separators do not matter.
std::string DatabaseKey(std::string_view resolved) {
  std::string key = "C:";
  for (const std::string& part : Components(resolved)) key += "\\" + part;
  PasFun::UpperCase(key.data(), key.size());
  return key;
}

// A host whose drive C: is dir: the root database is "C:\" + rootName there.
Dos::Host HostAt(const std::string& dir) {
  return Dos::Host(dir, "lorcat", {}, {});
}

// --------------------------------------------------------------------- dump

class Dumper {
 public:
  Dumper(const std::string& dir, std::ostream& out)
      : host_(HostAt(dir)), files_(host_), db_(files_, host_), out_(out) {
    files_.readOnlyOpen = true;
  }

  bool Run(const std::string& rootName, const std::string& dir) {
    out_ << kDumpHeader << CatalogueText::SourceLine(dir);
    std::string root = "C:\\" + rootName;
    if (!IsDatabaseFile(root)) return !warned_;
    LorLib::DatabaseFile f;
    db_.Open(f, root, LorLib::OpenMode::kRead);
    if (auto id = IdentityOf(f, root)) seen_[*id] = "Topics List";
    List(root, f, 0);
    return !warned_;
  }

 private:
  void Warn(std::string_view dosName, std::string_view message) {
    // Named by the host path the user knows, not by its name on drive C:.
    const auto hostName = host_.MapPath(dosName);
    std::cerr << "lorcat: " << (hostName ? *hostName : std::string(dosName)) << ": " << message
              << "\n";
    warned_ = true;
  }

  // true when a database name reaches a regular file: a topic with no
  // entries has no database file.
  bool IsDatabaseFile(std::string_view dosName) {
    auto mapped = host_.MapPath(dosName);
    if (!mapped) return false;
    std::error_code ec;
    return fs::is_regular_file(*mapped, ec);
  }

  // Which host file a database is: the device and inode of the file as
  // opened, so that two spellings of one path, a link, or a second name of
  // one file all reach one database. A file that cannot be opened is known by
  // the file its name reaches.
  std::optional<FileSys2::FileIdentity> IdentityOf(FileSys2::FileRec& f, std::string_view dosName) {
    return f.IsOpen() ? files_.Identity(f) : files_.Identity(dosName);
  }

  // Writes the entries of the database open in f (closing it), and below each
  // topic the entries of its database, each database once.
  void List(const std::string& dosName, LorLib::DatabaseFile& f, std::size_t depth) {
    std::vector<LorLib::Entry> entries = ReadAll(dosName, f);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const LorLib::Entry& e = entries[i];
      if (i > 0 && std::memcmp(&entries[i - 1], &e, sizeof e) == 0) {
        // What a change stopped midway leaves: the entry once is what it held.
        std::cerr << "lorcat: " << dosName << ": entry " << i + 1 << " (" << Quote(e.name.View())
                  << ") stands twice, byte for byte (a change stopped midway); written once\n";
        continue;
      }
      if (i > 0 && LorLib::CompareNames(entries[i - 1].name.View(), e.name.View()) >= 0) {
        Warn(dosName, "entry " + std::to_string(i + 1) + " (" + Quote(e.name.View()) +
                          ") is out of order or a second entry of one Name; a build stores "
                          "them differently");
      }
      out_ << EntryLine(e, depth) << "\n";
      if (e.Type() != LorLib::kTopic) continue;

      std::string resolved = ResolveTopicFile(e.file.View(), dosName);
      std::string indent(2 * (depth + 1), ' ');
      if (!InsideCatalogue(resolved)) {
        out_ << indent << "# (database outside the catalogue: not listed)\n";
        continue;
      }
      if (!IsDatabaseFile(resolved)) continue;
      LorLib::DatabaseFile child;
      db_.Open(child, resolved, LorLib::OpenMode::kRead);
      const std::optional<FileSys2::FileIdentity> id = IdentityOf(child, resolved);
      if (id) {
        const auto [seen, first] = seen_.try_emplace(*id, e.name.View());
        if (!first) {
          if (child.IsOpen()) files_.CloseFile(child);
          out_ << indent << "# (entries listed under " << Quote(seen->second) << ")\n";
          continue;
        }
      }
      List(resolved, child, depth + 1);
    }
  }

  std::vector<LorLib::Entry> ReadAll(const std::string& dosName, LorLib::DatabaseFile& f) {
    std::vector<LorLib::Entry> entries;
    if (f.result != FileSys2::fileOk) {
      Warn(dosName, "cannot be read");
      return entries;
    }
    PasFun::LeU32 stored;
    files_.SetFilePos(f, 0);
    files_.ReadBlock(f, &stored, sizeof stored);
    const std::uint32_t count = f.count;
    if (f.lastCount == sizeof stored && stored.Get() != count) {
      Warn(dosName, "holds a count of " + std::to_string(stored.Get()) + " but " +
                        std::to_string(count) + " whole entries; listing those");
    }
    entries.resize(count);
    for (std::uint32_t i = 1; i <= count; ++i) db_.ReadEntry(f, i, entries[i - 1]);
    files_.CloseFile(f);
    return entries;
  }

  Dos::Host host_;
  FileSys2::FileSystem files_;
  LorLib::Database db_;
  std::ostream& out_;
  std::map<FileSys2::FileIdentity, std::string> seen_;  // database -> the topic it is listed under
  bool warned_ = false;
};

// -------------------------------------------------------------- the manifest

struct Node {
  int line = 0;         // 0 for the root
  LorLib::Entry entry;  // unused for the root
  std::vector<int> children;
  std::string database;  // the resolved database (topics, and the root)
};

struct Manifest {
  std::vector<Node> nodes;  // nodes[0] is the root, "C:\lor.ini"
};

class Parser {
 public:
  Parser(std::string name, std::vector<std::string>& errors)
      : name_(std::move(name)), errors_(errors) {}

  Manifest Parse(const std::string& text) {
    Manifest m;
    m.nodes.emplace_back();
    m.nodes[0].database = "C:\\lor.ini";
    // holders[d]: the node that holds entries at depth d; last[d]: the entry
    // last read at depth d (for the message when a non-topic gets entries).
    std::vector<int> holders = {0};
    std::vector<int> last;

    std::size_t pos = 0;
    int lineNo = 0;
    while (pos <= text.size()) {
      std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) end = text.size();
      std::string_view line(text.data() + pos, end - pos);
      ++lineNo;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      pos = end + 1;
      if (end == text.size() && line.empty()) break;

      std::size_t indent = 0;
      while (indent < line.size() && line[indent] == ' ') ++indent;
      std::string_view rest = line.substr(indent);
      if (rest.empty() || rest[0] == '#') continue;
      line_ = lineNo;
      if (rest[0] == '\t') {
        Error("a tab in the indentation; indent with two blanks per level");
        continue;
      }
      if (indent % 2 != 0) {
        Error("indented by " + std::to_string(indent) + " blanks; indent by two per level");
        continue;
      }
      std::size_t depth = indent / 2;
      if (depth >= holders.size()) {
        if (depth - 1 < last.size() && last[depth - 1] >= 0 &&
            m.nodes[last[depth - 1]].entry.Type() != LorLib::kTopic) {
          Error("indented under line " + std::to_string(m.nodes[last[depth - 1]].line) +
                ", which is not a topic: only a topic holds entries");
        } else {
          Error("indented more than one level below the line above");
        }
        continue;
      }

      LorLib::Entry entry;
      if (!ParseEntry(rest, entry)) continue;
      int index = static_cast<int>(m.nodes.size());
      Node node;
      node.line = lineNo;
      node.entry = entry;
      m.nodes.push_back(node);
      m.nodes[holders[depth]].children.push_back(index);

      holders.resize(depth + 1);
      if (entry.Type() == LorLib::kTopic) holders.push_back(index);
      last.resize(depth + 1, -1);
      last[depth] = index;
    }
    return m;
  }

 private:
  void Error(const std::string& message) {
    errors_.push_back(name_ + ":" + std::to_string(line_) + ": " + message);
  }

  bool ParseEntry(std::string_view rest, LorLib::Entry& entry) {
    std::size_t p = 0;
    while (p < rest.size() && rest[p] != ' ' && rest[p] != '"') ++p;
    std::string word(rest.substr(0, p));
    std::optional<std::uint16_t> type = TypeOf(word);
    if (!type) {
      std::string words;
      for (std::uint16_t t = 0; t < LorLib::kTypeCount; ++t) {
        words +=
            std::string(LorLib::TypeRow(t).lorcatWord) + (t + 1 < LorLib::kTypeCount ? ", " : "");
      }
      Error("unknown type \"" + word + "\"; the types are " + words + " or a number 0..65535");
      return false;
    }
    static constexpr const char* kFieldNames[] = {"Name", "File", "Description"};
    static constexpr std::size_t kLimits[] = {15, 64, 41};
    std::string fields[3];
    for (int i = 0; i < 3; ++i) {
      std::size_t start = p;
      while (p < rest.size() && rest[p] == ' ') ++p;
      if (p == rest.size()) {
        Error(std::string("the ") + kFieldNames[i] +
              " is missing; a line is TYPE \"Name\" "
              "\"File\" \"Description\"");
        return false;
      }
      if (p == start || rest[p] != '"') {
        Error(std::string("the ") + kFieldNames[i] + " must be a quoted text after a blank");
        return false;
      }
      if (!ParseQuoted(rest, p, kFieldNames[i], fields[i])) return false;
      if (fields[i].size() > kLimits[i]) {
        Error(std::string("the ") + kFieldNames[i] + " is " + std::to_string(fields[i].size()) +
              " bytes long; at most " + std::to_string(kLimits[i]) + " fit");
        return false;
      }
    }
    while (p < rest.size() && rest[p] == ' ') ++p;
    if (p != rest.size()) {
      Error("text after the Description: " + std::string(rest.substr(p)));
      return false;
    }
    entry.name.Assign(fields[0]);
    entry.file.Assign(fields[1]);
    entry.description.Assign(fields[2]);
    entry.SetType(*type);
    return true;
  }

  static std::optional<std::uint16_t> TypeOf(const std::string& word) {
    for (std::uint16_t t = 0; t < LorLib::kTypeCount; ++t) {
      if (word == LorLib::TypeRow(t).lorcatWord) return t;
    }
    if (word.empty() || word.size() > 5) return std::nullopt;
    unsigned long value = 0;
    for (char c : word) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    if (value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
  }

  static int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  }

  // rest[p] is the opening quote; on success p stands after the closing one.
  bool ParseQuoted(std::string_view rest, std::size_t& p, const char* field, std::string& out) {
    ++p;
    for (;;) {
      if (p >= rest.size()) {
        Error(std::string("the ") + field + " has no closing quote");
        return false;
      }
      auto c = static_cast<unsigned char>(rest[p]);
      if (c == '"') {
        ++p;
        return true;
      }
      if (c < 32 || c == 127) {
        Error(std::string("a control byte (") + std::to_string(c) + ") in the " + field +
              "; write it as %HH");
        return false;
      }
      if (c == '%') {
        int hi = p + 2 < rest.size() ? HexDigit(rest[p + 1]) : -1;
        int lo = hi >= 0 ? HexDigit(rest[p + 2]) : -1;
        if (lo < 0) {
          Error(std::string("a % in the ") + field +
                " must be followed by two hexadecimal digits (%25 is % itself)");
          return false;
        }
        if (hi == 0 && lo == 0) {
          Error(std::string("%00 in the ") + field + ": a NUL byte ends a text");
          return false;
        }
        out += static_cast<char>(hi * 16 + lo);
        p += 3;
        continue;
      }
      if (c > 127 && FieldCharset() == Dos::Charset::kUtf8) {
        std::string why;
        auto byte = CatalogueText::ReadFieldCharacter(rest, p, why);
        if (!byte) {
          Error(std::string("in the ") + field + ": " + why);
          return false;
        }
        out += static_cast<char>(*byte);
        continue;
      }
      out += static_cast<char>(c);
      ++p;
    }
  }

  std::string name_;
  std::vector<std::string>& errors_;
  int line_ = 0;
};

// --------------------------------------------------------------------- build

std::string Display(const LorLib::Entry& e) {
  return Quote(e.name.View());
}

// Checks what the text alone cannot: the duplicate rule inside each topic,
// where the databases of topics lie, and that no database is given twice.
// Fills in Node::database for every node that holds entries.
void CheckTree(Manifest& m, const std::string& manifestName, std::vector<std::string>& errors,
               std::map<std::string, int>& written, std::map<std::string, std::string>& empty) {
  auto error = [&](int line, const std::string& message) {
    errors.push_back(manifestName + ":" + std::to_string(line) + ": " + message);
  };
  written[DatabaseKey(m.nodes[0].database)] = 0;

  // Breadth does not matter; every holder is visited once from the root.
  std::vector<int> pending = {0};
  std::vector<std::pair<int, std::string>> emptyTopics;
  while (!pending.empty()) {
    int holder = pending.back();
    pending.pop_back();
    Node& h = m.nodes[holder];

    std::vector<int> sorted = h.children;
    std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
      return LorLib::CompareNames(m.nodes[a].entry.name.View(), m.nodes[b].entry.name.View()) < 0;
    });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      const Node& a = m.nodes[sorted[i - 1]];
      const Node& b = m.nodes[sorted[i]];
      if (LorLib::CompareNames(a.entry.name.View(), b.entry.name.View()) == 0) {
        error(b.line, "the Name " + Display(b.entry) + " is already used in this topic (line " +
                          std::to_string(a.line) + "); Names differing only in case are one");
      }
    }

    for (int c : h.children) {
      Node& child = m.nodes[c];
      if (child.entry.Type() != LorLib::kTopic) continue;
      std::string resolved = ResolveTopicFile(child.entry.file.View(), h.database);
      bool inside = InsideCatalogue(resolved);
      if (child.children.empty()) {
        if (inside) emptyTopics.emplace_back(c, resolved);
        continue;
      }
      if (!inside) {
        error(child.line, "the topic " + Display(child.entry) + " has entries, but its File " +
                              Quote(child.entry.file.View()) + " (" + resolved +
                              ") is not a database inside the catalogue");
        continue;
      }
      std::string key = DatabaseKey(resolved);
      auto [it, added] = written.emplace(key, c);
      if (!added) {
        std::string other = it->second == 0 ? std::string("the root database")
                                            : "line " + std::to_string(m.nodes[it->second].line);
        error(child.line, "the database " + resolved + " of " + Display(child.entry) +
                              " is already given entries by " + other);
        continue;
      }
      child.database = resolved;
      pending.push_back(c);
    }
  }
  for (auto& [node, resolved] : emptyTopics) {
    std::string key = DatabaseKey(resolved);
    if (!written.count(key)) empty.emplace(key, resolved);
  }
}

// Writes the entries of one database through LorLib, the first by the create
// path and the rest by AddEntry, in title-case order so that each AddEntry
// appends. Returns an error text, or nothing.
std::optional<std::string> WriteDatabase(LorLib::Database& db, FileSys2::FileSystem& files,
                                         const Manifest& m, const Node& holder,
                                         const std::string& hostPath) {
  std::vector<int> sorted = holder.children;
  std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
    return LorLib::CompareNames(m.nodes[a].entry.name.View(), m.nodes[b].entry.name.View()) < 0;
  });
  std::error_code ec;
  fs::create_directories(fs::path(hostPath).parent_path(), ec);
  if (ec) return "cannot make the directory of " + hostPath + ": " + ec.message();

  LorLib::DatabaseFile f;
  db.Open(f, holder.database, LorLib::OpenMode::kCreateForChange);
  if (f.result != FileSys2::fileOk) return "cannot create " + hostPath;
  // The create path: the count 1 at offset 0 and the entry behind it.
  PasFun::LeU32 one;
  one.Set(1);
  files.SetFilePos(f, 0);
  files.WriteBlock(f, &one, sizeof one);
  bool ok = f.result == FileSys2::fileOk;
  if (ok) {
    files.WriteBlock(f, &m.nodes[sorted[0]].entry, sizeof(LorLib::Entry));
    ok = f.result == FileSys2::fileOk;
  }
  if (ok) db.ReadCount(f);  // 1, the entry just written
  for (std::size_t i = 1; ok && i < sorted.size(); ++i) {
    const Node& n = m.nodes[sorted[i]];
    if (const LorLib::ChangeResult change = db.AddEntry(f, n.entry);
        change != LorLib::ChangeResult::kDone) {
      std::string why = change == LorLib::ChangeResult::kWriteFailed ? "a write failed"
                                                                     : "the Name is already used";
      files.CloseFile(f);
      return "cannot add line " + std::to_string(n.line) + " to " + hostPath + ": " + why;
    }
  }
  files.CloseFile(f);
  if (!ok || f.result != FileSys2::fileOk) return "cannot write " + hostPath;
  return std::nullopt;
}

// The files that the relative Files of pages, help files and programs name,
// copied from the catalogue a dump came from (source) into the staging
// directory under their names there, to be moved into place with the
// databases. A File outside that catalogue, one that names no regular file
// there, and one already in DIR (unless force) are left as they are.
struct PageCopy {
  std::string staged;    // the copy in the staging directory
  std::string relative;  // its place under DIR
};
std::optional<std::string> StagePages(const Manifest& m, const std::string& source,
                                      const std::string& dir, const std::string& staging,
                                      bool force, std::vector<PageCopy>& copies) {
  Dos::Host from = HostAt(source);
  std::set<std::string> done;
  std::error_code ec;
  for (const Node& holder : m.nodes) {
    if (holder.database.empty()) continue;
    for (int index : holder.children) {
      const LorLib::Entry& e = m.nodes[index].entry;
      if (e.Type() == LorLib::kTopic) continue;
      // The file the browser checks: the last of two words.
      PasFun::Str<128> checked(LorLib::EntryFilePath(e.file.View(), holder.database));
      if (PasFun::CountWords(checked.View()) > 1) {
        PasFun::Str<128> first;
        PasFun::TakeFirstWord(checked, first);
      }
      if (!InsideCatalogue(checked.View())) continue;
      auto src = from.MapPath(checked.View());
      if (!src || !fs::is_regular_file(*src, ec)) continue;
      const fs::path relative = fs::path(*src).lexically_relative(source);
      if (relative.empty() || *relative.begin() == "..") continue;
      if (!done.insert(relative.string()).second) continue;
      const fs::path dest = fs::path(dir) / relative;
      if (fs::exists(dest, ec)) {
        if (fs::equivalent(dest, *src, ec) || !force) continue;
      }
      const std::string staged = staging + "/page-" + std::to_string(copies.size());
      if (!fs::copy_file(*src, staged, ec)) return "cannot copy " + *src + ": " + ec.message();
      copies.push_back({staged, relative.string()});
    }
  }
  return std::nullopt;
}

bool ReadWholeFile(const std::string& name, std::string& text) {
  if (name == "-") {
    text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(name, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

int Build(const std::string& manifestName, const std::string& dirArg, bool force) {
  std::error_code ec;
  // Drive C: is DIR as an absolute path, whatever directory the staging and
  // the moves happen from.
  const std::string dir = fs::absolute(dirArg, ec).lexically_normal().string();
  std::string text;
  if (!ReadWholeFile(manifestName, text)) {
    std::cerr << "lorcat: " << manifestName << ": cannot be read\n";
    return 1;
  }
  std::vector<std::string> errors;
  Manifest m = Parser(manifestName, errors).Parse(text);
  std::map<std::string, int> written;           // database key -> node that holds its entries
  std::map<std::string, std::string> emptyDbs;  // database key -> resolved name
  if (errors.empty()) CheckTree(m, manifestName, errors, written, emptyDbs);
  if (!errors.empty()) {
    CatalogueText::ReportErrors(std::cerr, errors);
    std::cerr << "lorcat: " << errors.size() << (errors.size() == 1 ? " error" : " errors")
              << "; nothing written\n";
    return 1;
  }
  if (m.nodes[0].children.empty()) written.clear();  // an empty root database has no file

  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) {
    std::cerr << "lorcat: " << dir << ": not a directory\n";
    return 1;
  }

  // Every database the manifest speaks for, as the path mapping finds it in DIR.
  Dos::Host target = HostAt(dir);
  auto existing = [&](const std::string& dosName) -> std::optional<std::string> {
    auto mapped = target.MapPath(dosName);
    if (mapped && fs::exists(*mapped, ec)) return mapped;
    return std::nullopt;
  };
  std::vector<std::string> present;
  std::vector<std::string> toDelete;
  for (auto& [key, node] : written) {
    if (auto p = existing(m.nodes[node].database)) present.push_back(*p);
  }
  if (m.nodes[0].children.empty()) {
    if (auto p = existing(m.nodes[0].database)) {
      present.push_back(*p);
      toDelete.push_back(*p);
    }
  }
  for (auto& [key, resolved] : emptyDbs) {
    if (auto p = existing(resolved)) {
      present.push_back(*p);
      toDelete.push_back(*p);
    }
  }
  if (!present.empty() && !force) {
    std::cerr << "lorcat: " << dir
              << " already holds a catalogue; nothing written (--force replaces it)\n";
    return 1;
  }

  LorTools::Staging staging(dir);
  if (!staging.Made()) return 1;
  Dos::Host stageHost = HostAt(staging.path());
  FileSys2::FileSystem files(stageHost);
  LorLib::Database db(files, stageHost);
  std::vector<std::pair<std::string, std::string>> staged;  // staged host file, its DOS name
  for (auto& [key, node] : written) {
    const Node& holder = m.nodes[node];
    auto hostPath = stageHost.MapPath(holder.database);
    if (!hostPath) {
      std::cerr << "lorcat: " << holder.database << ": not on drive C:\n";
      return 1;
    }
    if (auto failure = WriteDatabase(db, files, m, holder, *hostPath)) {
      std::cerr << "lorcat: " << *failure << "; nothing written\n";
      return 1;
    }
    staged.emplace_back(*hostPath, holder.database);
  }

  std::vector<PageCopy> pages;
  if (auto source = CatalogueText::SourceOf(text)) {
    if (auto failure = StagePages(m, *source, dir, staging.path(), force, pages)) {
      std::cerr << "lorcat: " << *failure << "; nothing written\n";
      return 1;
    }
  }

  // Into place. The mapping is asked afresh for each file, so a directory made
  // for one database is found (in whatever case) for the next.
  for (auto& [stagedFile, dosName] : staged) {
    auto dest = target.MapPath(dosName);
    if (dest) fs::create_directories(fs::path(*dest).parent_path(), ec);
    if (!dest || ec || std::rename(stagedFile.c_str(), dest->c_str()) != 0) {
      // Named by the host path it was to have, as the user knows it.
      std::cerr << "lorcat: cannot move " << (dest ? *dest : dosName)
                << " into place: " << (ec ? ec.message() : std::strerror(errno)) << "\n";
      return 1;
    }
  }
  for (const PageCopy& page : pages) {
    const fs::path dest = fs::path(dir) / page.relative;
    fs::create_directories(dest.parent_path(), ec);
    if (ec || std::rename(page.staged.c_str(), dest.c_str()) != 0) {
      std::cerr << "lorcat: cannot move " << page.relative << " into " << dir << ": "
                << (ec ? ec.message() : std::strerror(errno)) << "\n";
      return 1;
    }
  }
  for (const std::string& p : toDelete) {
    if (!fs::remove(p, ec) && ec) {
      std::cerr << "lorcat: cannot remove " << p << ": " << ec.message() << "\n";
      return 1;
    }
  }
  return 0;
}

// programDir: drive C: of lorcat, where its default root database lies.
int Dump(std::string root, const std::string& programDir) {
  std::error_code ec;
  if (root.empty()) root = programDir + "/lor.ini";
  if (fs::is_directory(root, ec)) root += "/lor.ini";
  if (!fs::is_regular_file(root, ec)) {
    std::cerr << "lorcat: " << root << ": no such database file\n";
    return 1;
  }
  fs::path p = fs::absolute(root, ec);
  std::string dir = p.parent_path().string();
  std::ostringstream out;
  bool clean = Dumper(dir, out).Run(p.filename().string(), dir);
  std::cout << out.str();
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "lorcat: cannot write standard output\n";
    return 1;
  }
  return clean ? 0 : 1;
}

int IndexCommand(const std::vector<std::string>& args, int argc, char** argv) {
  TextIndex::RefreshOptions options;
  bool quiet = false;
  std::vector<std::string> rest;
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (args[i] == "--quiet" || args[i] == "-q") {
      quiet = true;
    } else if (args[i] == "--full") {
      options.full = true;
    } else if (args[i] == "--") {
      rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
      break;
    } else if (args[i].starts_with("-") && args[i] != "-") {
      std::cerr << kUsage;
      return 2;
    } else {
      rest.push_back(args[i]);
    }
  }
  if (rest.size() > 1) {
    std::cerr << kUsage;
    return 2;
  }
  Dos::Host host = Dos::Host::FromProcess(argc, argv);
  std::string dir;
  if (rest.empty()) {
    LorLib::MakeUserCatalogue(host, LorLib::MachineTopics::kLeave);
    dir = host.DriveC();
  } else {
    dir = rest[0];
  }
  std::error_code ec;
  dir = fs::absolute(dir, ec).lexically_normal().string();
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  if (!fs::is_regular_file(dir + "/lor.ini", ec)) {
    std::cerr << "lorcat: " << dir << ": no catalogue (no lor.ini) there\n";
    return 1;
  }
  const std::optional<std::string> indexPath = TextIndex::UserIndexPath(host, dir);
  if (!indexPath) {
    std::cerr << "lorcat: no cache directory for the index (HOME is not set)\n";
    return 1;
  }
  // A cache directory made here is the user's alone.
  if (fs::create_directories(fs::path(*indexPath).parent_path(), ec)) {
    fs::permissions(fs::path(*indexPath).parent_path(), fs::perms::owner_all, ec);
  }
  TextIndex::RefreshStats stats;
  std::string error;
  if (!TextIndex::RefreshFile(*indexPath, dir + "/lor.ini", options, stats, error)) {
    std::cerr << "lorcat: the index of " << dir << " was not refreshed: " << error << "\n";
    return 1;
  }
  if (!quiet) {
    std::cout << "lorcat: " << stats.entries << " entries indexed (" << stats.read
              << " pages read, " << stats.unreadable << " without text, " << stats.removed
              << " gone; the words of " << stats.textBytes << " bytes of text) in " << *indexPath
              << "\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  if (args[0] == "--help" || args[0] == "-h") {
    std::cout << kUsage << "\n" << kHelp;
    return 0;
  }
  if (args[0] == "dump" && args.size() <= 2) {
    return Dump(args.size() == 2 ? args[1] : "", Dos::Host::FromProcess(argc, argv).DriveC());
  }
  if (args[0] == "check") {
    bool repair = false;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--repair") {
        repair = true;
      } else if (args[i] == "--") {
        rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        break;
      } else {
        rest.push_back(args[i]);
      }
    }
    if (rest.size() <= 1) {
      return LorTools::CheckCatalogue(
          rest.empty() ? Dos::Host::FromProcess(argc, argv).DriveC() : rest[0], repair);
    }
  }
  if (args[0] == "man" || args[0] == "docs") {
    MachineTopics::Options options;
    std::vector<std::string> rest;
    const std::string fromOption = args[0] == "man" ? "--config" : "--from";
    bool bad = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--quiet" || args[i] == "-q") {
        options.quiet = true;
      } else if (args[i] == fromOption && i + 1 < args.size()) {
        options.from = args[++i];
      } else if (args[i] == "--") {
        rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
        break;
      } else if (args[i].starts_with("-") && args[i] != "-") {
        bad = true;
      } else {
        rest.push_back(args[i]);
      }
    }
    if (!bad && rest.size() <= 1) {
      std::string dir;
      if (rest.empty()) {
        // The catalogue lor uses; the user's own is made first when it is new,
        // so that it still gets the installed sample.
        Dos::Host host = Dos::Host::FromProcess(argc, argv);
        LorLib::MakeUserCatalogue(host, LorLib::MachineTopics::kLeave);
        dir = host.DriveC();
      } else {
        dir = rest[0];
      }
      return args[0] == "man" ? MachineTopics::WriteManuals(dir, options)
                              : MachineTopics::WritePackageDocs(dir, options);
    }
  }
  if (args[0] == "index") return IndexCommand(args, argc, argv);
  if (args[0] == "machine") {
    if (int status = MachineTopics::MachineCommand(args, argc, argv); status != 2) return status;
  }
  if (args[0] == "build") {
    bool force = false;
    std::vector<std::string> rest;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--force" || args[i] == "-f") {
        force = true;
      } else {
        rest.push_back(args[i]);
      }
    }
    if (rest.size() == 2) return Build(rest[0], rest[1], force);
  }
  std::cerr << kUsage;
  return 2;
}
