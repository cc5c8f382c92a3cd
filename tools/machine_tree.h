// The tree writer of the machine's topics: a topic's entries as databases
// (split by first letter past 65,000 entries), names made unique within a
// database, paths longer than a File holds reached through one link per
// directory, and the whole tree written into a directory of its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/lorlib.h"

namespace MachineTopics {

inline constexpr std::size_t kNameSize = 15;
inline constexpr std::size_t kDescriptionSize = 41;
inline constexpr std::size_t kFileSize = 64;

// Text of the host (UTF-8) as the catalogue keeps it (code page 437): the
// characters code page 437 has become its bytes, typographic dashes, quotes
// and ellipses their ASCII forms, control characters blanks, the rest "?".
std::string ToCodePage437(std::string_view utf8);
std::string UpperKey(std::string_view s);

// Names that fit the 15 characters of a Name and differ ignoring case within
// one database. A wish whose name fits and is free keeps it, in the order
// given; a clash that has a suffix (a page's own section extension, such as
// "3posix") gets "name(suffix)" when that fits and is free; every other gets
// the DOS form of a cut name: its start, "~" and a number ("gcloud_alpha~12").
struct NameWish {
  std::string name;
  std::string suffix;
};
std::vector<std::string> UniqueNames(const std::vector<NameWish>& wishes);

// Progress on standard error once a run has taken a second: a line a second
// (rewritten in place on a terminal), and a last one when it ends.
class Progress {
 public:
  explicit Progress(bool quiet);
  void Show(const std::string& what);
  void Done(const std::string& what);

 private:
  using Clock = std::chrono::steady_clock;
  void Write(const std::string& what);
  bool quiet_;
  bool tty_;
  bool shown_ = false;
  Clock::time_point start_;
  Clock::time_point last_;
};

// The names in a host directory in byte order; empty when it cannot be read.
std::vector<std::string> ListDirectory(const std::string& dir);
// The executable named program: in PATH, then in the system directories that
// a user's PATH often lacks (man-db installs accessdb in /usr/sbin).
std::optional<std::string> FindTool(const std::string& program);
// Runs a program (no shell) and collects its standard output.
bool Capture(const std::vector<std::string>& args, std::string& out);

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
  std::string directory;  // "manuals": its databases, links and texts
  Item root;              // its topic in the root database
  std::vector<Database> databases;
  // Links in the tree's links directory: name, target directory or file.
  std::vector<std::pair<std::string, std::string>> links;
  std::map<std::string, std::string> directoryLinks;  // target directory -> link name
  std::vector<std::string> fileLinkNames;
  // Text pages the tree holds itself: path relative to the directory, text.
  std::vector<std::pair<std::string, std::string>> texts;
  unsigned spare = 0;  // numbers for database names that a DOS name cannot hold

  // The File value of a page: its host path, or its name behind the link of
  // its directory ("links\d3\ls.1.gz") when the path does not fit a File,
  // or a link of its own when even that does not fit.
  std::string FileFor(const std::string& hostPath);
};

// Splits the items of one topic into databases of at most 65,000: the
// topic's own database (base + ".lor") when they fit, else one sub-topic per
// first letter or digit, and per further one while a group is still too large;
// prefix holds the letters the items share.
void PlaceItems(Tree& tree, std::vector<Item> items, const std::string& base,
                const std::string& prefix);

LorLib::Entry ToEntry(const Item& item);

// One database file, whole, created new with mode: the count and the entries
// in the order of their title-case Names, as a run of AddEntry calls would
// leave them.
bool WriteDatabaseFile(const std::string& path, std::vector<Item> items, unsigned mode,
                       std::string& error);

// Writes the tree's files (databases, links, texts) into the new directory
// fresh (made here); its "index.lor" goes to indexPath instead when that is
// given, its topics' Files then named from fresh's parent. false with a
// message in error.
bool WriteTreeFiles(Tree& tree, const std::string& fresh, const std::string& indexPath,
                    unsigned mode, std::string& error);

// Writes a tree into the catalogue at dir (lorcat man, lorcat docs): its
// directory replaced whole, its topic added to or replaced in the root
// database. Returns the exit status.
int WriteTree(const std::string& dir, Tree& tree);

}  // namespace MachineTopics
