// make_catalogue: a large catalogue tree for the search benchmark, written
// through LorLib as the browser writes it, and the same catalogue as one text
// file (one line per entry), what a user might keep instead.
//
//   make_catalogue DIR
//   make_catalogue --manuals DIR
//
// DIR/lor.ini holds 10 topics; each of their databases 9 topics, each of those
// 10, and every one of the 1,000 topic databases 99 pages besides: 100,000
// entries in four levels of databases. A topic's database lies in a directory
// of its own below the database that holds it (T03\T07\T01\TOPIC.LOR), so every
// open maps a path of up to four components. About one Name in a hundred
// contains "zebra" and one Description in a hundred "quartz", the words the
// benchmark searches for. DIR/catalogue.txt is the text form.
//
// --million makes the same shape ten times over: lor.ini holds 100 topics,
// 1,000,000 entries in 10,000 topic databases.
//
// --manuals makes one of the size of a machine's manual pages instead: lor.ini
// holds 5 topics, each of them 5 topics and 100 pages, each of those 780
// pages: 20,030 entries in 30 topic databases and lor.ini, two levels below
// the root as the Manuals are. One page, "xylophone" in T02\T03, also gets
// its file (PAGES\XYLO.TXT beside its database), so that it opens.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "db/dos.h"
#include "db/filesys2.h"
#include "db/lorlib.h"

namespace {

const char* const kWords[] = {"alpha", "kernel", "print", "disk",   "memory",  "screen", "mouse",
                              "font",  "modem",  "video", "sound",  "editor",  "macro",  "table",
                              "index", "driver", "batch", "config", "network", "buffer"};
constexpr std::size_t kWordCount = sizeof kWords / sizeof kWords[0];

struct Generator {
  explicit Generator(const std::string& dir)
      : root(dir),
        host(dir, "make_catalogue", {}, {}),
        fs(host),
        db(fs, host),
        text(dir + "/catalogue.txt") {}

  std::string root;
  Dos::Host host;
  FileSys2::FileSystem fs;
  LorLib::Database db;
  std::ofstream text;
  unsigned seed = 12345;
  unsigned long entries = 0, databases = 0;

  unsigned Next() {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0xFFFFFF;
  }

  std::string Word() { return kWords[Next() % kWordCount]; }

  // Writes one database: the first entry by the create path, the others by AddEntry.
  bool Write(const std::string& dosName, const std::vector<LorLib::Entry>& list) {
    LorLib::DatabaseFile f;
    db.Open(f, dosName, LorLib::OpenMode::kCreateForChange);
    if (f.result != FileSys2::fileOk) return false;
    PasFun::LeU32 one;
    one.Set(1);
    fs.WriteBlock(f, &one, sizeof one);
    fs.WriteBlock(f, &list[0], sizeof list[0]);
    db.ReadCount(f);  // 1, the entry just written
    for (std::size_t i = 1; i < list.size(); ++i) {
      if (db.AddEntry(f, list[i]) != LorLib::ChangeResult::kDone) {
        std::cerr << "make_catalogue: " << dosName << ": entry " << i + 1 << " not added\n";
        return false;
      }
    }
    fs.CloseFile(f);
    ++databases;
    for (const auto& e : list) {
      text << e.name.View() << '\t' << e.description.View() << '\t' << e.file.View() << '\t'
           << e.Type() << '\n';
    }
    entries += list.size();
    return true;
  }

  // The entries of one topic database at depth (1..3) in directory dosDir
  // ("T03\T07\"), written together with the databases below it.
  bool Topic(const std::string& dosDir, int depth) {
    std::vector<LorLib::Entry> list;
    int topics = depth == 1 ? 9 : depth == 2 ? 10 : 0;
    for (int t = 0; t < topics; ++t) {
      char sub[12];
      std::snprintf(sub, sizeof sub, "T%02d", t);
      list.push_back(Make(Word() + "-" + sub, "Topic of " + Word() + " and " + Word(),
                          std::string(sub) + "\\TOPIC.LOR", LorLib::kTopic));
      ::mkdir((root + "/" + Slashed(dosDir) + sub).c_str(), 0777);
      if (!Topic(dosDir + sub + "\\", depth + 1)) return false;
    }
    for (int p = 0; p < 99; ++p) {
      unsigned n = Next();
      std::string serial = std::to_string(entries + list.size());  // unique in the tree
      std::string name = (n % 100 == 7 ? std::string("zebra") : Word()) + serial;
      std::string description = "About " + Word() + " " + Word() + " " + Word();
      if (n % 100 == 42) description += " quartz";
      list.push_back(Make(name, description, "PAGES\\" + name + ".TXT", LorLib::kLorPage));
    }
    return Write("C:\\" + dosDir + "TOPIC.LOR", Sorted(list));
  }

  // A topic database of the --manuals shape at dosDir ("T02\"): topics of
  // subPages pages each (when topics > 0), then pages of its own.
  bool Section(const std::string& dosDir, int topics, int pages, int subPages) {
    std::vector<LorLib::Entry> list;
    for (int t = 0; t < topics; ++t) {
      char sub[12];
      std::snprintf(sub, sizeof sub, "T%02d", t);
      list.push_back(Make(Word() + "-" + sub, "Section of " + Word() + " and " + Word(),
                          std::string(sub) + "\\TOPIC.LOR", LorLib::kTopic));
      ::mkdir((root + "/" + Slashed(dosDir) + sub).c_str(), 0777);
      if (!Section(dosDir + sub + "\\", 0, subPages, 0)) return false;
    }
    for (int p = 0; p < pages; ++p) {
      std::string serial = std::to_string(entries + list.size());
      std::string name = Word() + serial;
      list.push_back(Make(name, "About " + Word() + " " + Word() + " " + Word(),
                          "PAGES\\" + name + ".TXT", LorLib::kLorPage));
    }
    if (dosDir == "T02\\T03\\") {
      list.push_back(Make("xylophone", "The planted page", "PAGES\\XYLO.TXT", LorLib::kLorPage));
      const std::string pageDir = root + "/" + Slashed(dosDir) + "PAGES";
      ::mkdir(pageDir.c_str(), 0777);
      std::ofstream(pageDir + "/XYLO.TXT") << "The planted page of the generated catalogue.\n";
    }
    return Write("C:\\" + dosDir + "TOPIC.LOR", Sorted(list));
  }

  static std::string Slashed(std::string s) {
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
  }

  static LorLib::Entry Make(const std::string& name, const std::string& description,
                            const std::string& file, std::uint16_t type) {
    LorLib::Entry e{};
    e.name.Assign(name);
    e.description.Assign(description);
    e.file.Assign(file);
    e.SetType(type);
    return e;
  }

  // In order of the title-case Name, one entry per Name.
  static std::vector<LorLib::Entry> Sorted(std::vector<LorLib::Entry> list) {
    std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) {
      return LorLib::CompareNames(a.name.View(), b.name.View()) < 0;
    });
    list.erase(std::unique(list.begin(), list.end(),
                           [](const auto& a, const auto& b) {
                             return LorLib::CompareNames(a.name.View(), b.name.View()) == 0;
                           }),
               list.end());
    return list;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const bool manuals = argc == 3 && std::string(argv[1]) == "--manuals";
  const bool million = argc == 3 && std::string(argv[1]) == "--million";
  if (argc != 2 && !manuals && !million) {
    std::cerr << "usage: make_catalogue [--manuals | --million] DIR\n";
    return 2;
  }
  std::string dir = argv[argc - 1];
  ::mkdir(dir.c_str(), 0777);
  Generator g(dir);
  std::vector<LorLib::Entry> root;
  for (int t = 0; t < (manuals ? 5 : million ? 100 : 10); ++t) {
    char sub[12];
    std::snprintf(sub, sizeof sub, "T%02d", t);
    root.push_back(Generator::Make(g.Word() + "-" + sub, "Books on " + g.Word(),
                                   std::string(sub) + "\\TOPIC.LOR", LorLib::kTopic));
    ::mkdir((dir + "/" + sub).c_str(), 0777);
    const bool written = manuals ? g.Section(std::string(sub) + "\\", 5, 100, 780)
                                 : g.Topic(std::string(sub) + "\\", 1);
    if (!written) return 1;
  }
  if (!g.Write("C:\\lor.ini", Generator::Sorted(root))) return 1;
  g.text.close();
  std::cout << g.entries << " entries in " << g.databases - 1 << " topic databases and lor.ini\n";
  return g.text ? 0 : 1;
}
