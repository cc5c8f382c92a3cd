/*
 * Walks a tree of databases from its root, prints the faults of each one and turns the result into
 * an exit status. CheckCatalogue settles the root file and hands its directory to a Checker, whose
 * Visit reads a database whole, compares neighbouring entries, repairs if asked, then descends
 * into the topic entries. The set of files already seen ends cycles, and one flag, once cleared by
 * a fault that stays, decides the status for the whole tree.
 */
#include "tools/lorcat_check.h"

#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/dos.h"
#include "db/filesys2.h"
#include "db/lorlib.h"
#include "db/pasfun.h"

namespace fs = std::filesystem;

namespace LorTools {

namespace {

bool SameBytes(const LorLib::Entry& a, const LorLib::Entry& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

// What one database holds, read in blocks.
struct Contents {
  bool readable = false;
  std::uint32_t stored = 0;  // the count in the header
  std::vector<LorLib::Entry> entries;
};

class Checker {
 public:
  Checker(const std::string& dir, bool repair)
      : host_(dir, "lorcat", {}, {}), files_(host_), db_(files_, host_), repair_(repair) {}

  // true when no fault is (left) in the tree.
  bool Run(const std::string& rootName) {
    // lor.ini becomes C:\lor.ini, the same form that Visit demands of child names.
    Visit("C:\\" + rootName);
    return clean_;
  }

 private:
  std::optional<std::string> Existing(std::string_view dosName) {
    auto mapped = host_.MapPath(dosName);
    if (!mapped) return std::nullopt;
    std::error_code ec;
    if (!fs::is_regular_file(*mapped, ec)) return std::nullopt;
    return fs::weakly_canonical(*mapped, ec).string();
  }

  Contents Read(const std::string& dosName, bool forChange, LorLib::DatabaseFile& f) {
    Contents c;
    // The file system object is shared by all reads, so the mode is set anew before each Open.
    files_.readOnlyOpen = !forChange;
    db_.Open(f, dosName, forChange ? LorLib::OpenMode::kChange : LorLib::OpenMode::kRead);
    if (f.result != FileSys2::fileOk) return c;
    c.readable = true;
    PasFun::LeU32 stored;
    files_.SetFilePos(f, 0);
    files_.ReadBlock(f, &stored, sizeof stored);
    // A file too short for the header gives 0, so Visit reports no excess count for it.
    c.stored = f.lastCount == sizeof stored ? stored.Get() : 0;
    const std::uint32_t count = f.count;
    c.entries.resize(count);
    // Entry numbers start at 1, vector indexes at 0. With a count of 10 and a first block of 4, i
    // becomes 5 and the next call asks for 6 entries into entries[4]. A block of 0 cuts the vector
    // to what was really read.
    for (std::uint32_t i = 1; i <= count;) {
      const std::uint32_t got = db_.ReadEntries(f, i, &c.entries[i - 1], count - i + 1);
      if (got == 0) {
        c.entries.resize(i - 1);
        break;
      }
      i += got;
    }
    return c;
  }

  // The first of two byte-identical neighbours (1-based), or 0.
  static std::uint32_t FirstTwice(const Contents& c) {
    for (std::size_t i = 1; i < c.entries.size(); ++i) {
      // Equal entries at indexes 2 and 3 return 3, the number of the first copy; Repair then
      // deletes entry 4.
      if (SameBytes(c.entries[i - 1], c.entries[i])) return static_cast<std::uint32_t>(i);
    }
    return 0;
  }

  // Removes one copy of each byte-identical pair, each under the lock, as a
  // delete of the second: the entries behind it move down, so a stop midway
  // leaves at worst one entry twice again. How many copies went.
  unsigned Repair(const std::string& dosName) {
    unsigned removed = 0;
    // A delete renumbers the entries behind it, so each pass reads the file afresh. Three equal
    // copies take two deletes and a third pass that finds none.
    for (;;) {
      LorLib::DatabaseFile f;
      Contents c = Read(dosName, true, f);
      if (!c.readable) {
        std::cout << "  cannot be opened for writing: nothing removed\n";
        return removed;
      }
      const std::uint32_t first = FirstTwice(c);
      if (first == 0) return removed;
      if (db_.DeleteEntry(f, first + 1) != LorLib::ChangeResult::kDone) {
        std::cout << "  the copy of entry " << first << " could not be removed\n";
        return removed;
      }
      ++removed;
    }
  }

  void Visit(const std::string& dosName) {
    auto hostFile = Existing(dosName);
    // The key is the canonical host path, so a file reached under two names, or by a cycle of
    // topics, is checked once. A name without a regular file is passed over and is no fault.
    if (!hostFile || !seen_.insert(*hostFile).second) return;
    LorLib::DatabaseFile f;
    Contents c = Read(dosName, false, f);
    // Closed before Repair opens the same file for change and before the descent; the entries live
    // on in c.
    files_.CloseFile(f);
    std::vector<std::string> faults;
    unsigned twice = 0;
    if (!c.readable) faults.push_back("cannot be read");
    if (c.readable && c.stored > c.entries.size()) {
      faults.push_back("holds a count of " + std::to_string(c.stored) + " but " +
                       std::to_string(c.entries.size()) + " whole entries");
    }
    for (std::size_t i = 1; i < c.entries.size(); ++i) {
      const LorLib::Entry& a = c.entries[i - 1];
      const LorLib::Entry& b = c.entries[i];
      const std::string at =
          "entry " + std::to_string(i + 1) + " (" + std::string(b.name.View()) + ")";
      if (SameBytes(a, b)) {
        // Three equal copies count 2, the number of deletes Repair needs.
        ++twice;
        faults.push_back(at + " stands twice, byte for byte (a change stopped midway)");
        // Equal bytes mean equal names, so going on would report the pair again as a second entry
        // of one Name.
        continue;
      }
      const int order = LorLib::CompareNames(a.name.View(), b.name.View());
      if (order == 0) faults.push_back(at + ": a second entry of one Name, with other content");
      if (order > 0) faults.push_back(at + " is out of order");
    }
    if (!faults.empty()) {
      std::cout << dosName << " (" << *hostFile << "):\n";
      for (const std::string& fault : faults) std::cout << "  " << fault << "\n";
      // Repair cures only the byte-identical copies: with 3 faults of which 2 are copies, one is
      // left even when both copies go.
      bool left = faults.size() > twice;
      if (repair_ && twice > 0) {
        const unsigned removed = Repair(dosName);
        std::cout << "  removed " << removed << " byte-identical cop"
                  << (removed == 1 ? "y" : "ies") << "\n";
        left = left || removed < twice;
      }
      if (!repair_ || left) clean_ = false;
    }
    // These are the entries as read before a repair; a removed copy names the same child, which
    // the seen set skips.
    for (const LorLib::Entry& e : c.entries) {
      if (e.Type() != LorLib::kTopic) continue;
      PasFun::Str<128> child;
      child.Assign(LorLib::EntryFilePath(e.file.View(), dosName));
      std::string_view name = child.View();
      // Only databases on drive C:, one word, are the catalogue's own.
      if (name.size() < 3 || PasFun::UpperChar(name[0]) != 'C' || name[1] != ':' ||
          name.find(' ') != std::string_view::npos) {
        continue;
      }
      Visit(child.ToString());
    }
  }

  // Members are built in declaration order, and files_ and db_ are constructed from those above
  // them, so this order must stay.
  Dos::Host host_;
  FileSys2::FileSystem files_;
  LorLib::Database db_;
  bool repair_;
  std::set<std::string> seen_;
  bool clean_ = true;
};

}  // namespace

int CheckCatalogue(const std::string& root, bool repair) {
  std::error_code ec;
  std::string file = root;
  if (fs::is_directory(file, ec)) file += "/lor.ini";
  if (!fs::is_regular_file(file, ec)) {
    std::cerr << "lorcat: " << file << ": no such database file\n";
    return 1;
  }
  // Made absolute so that a bare file name still has a parent directory to give the Checker.
  const fs::path p = fs::absolute(file, ec);
  Checker checker(p.parent_path().string(), repair);
  const bool clean = checker.Run(p.filename().string());
  // Flushed first so that a failed write of buffered output shows in the stream state; a report
  // that was lost returns 1 even for a tree without faults.
  std::cout.flush();
  if (!std::cout) {
    std::cerr << "lorcat: cannot write standard output\n";
    return 1;
  }
  return clean ? 0 : 1;
}

}  // namespace LorTools
