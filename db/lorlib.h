// LorLib: the entry database. Every topic has a database file of its own: a
// 4-byte little-endian count followed by 122-byte entries in ascending order
// of the title-case form of their Name. The module keeps the count and the
// file name of the database opened last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/filesys2.h"
#include "db/pasfun.h"

namespace LorLib {

enum EntryType : std::uint16_t {
  kTopic = 0,
  kLorPage = 1,
  kWindowsHelp = 2,
  kProgram = 3,
  kCompressedLorPage = 4,
  kCompressedWindowsHelp = 5,
  kCompressedProgram = 6,
};

// The entry record, identical in memory and on disk.
struct Entry {
  PasFun::Str<15> name;
  PasFun::Str<41> description;
  PasFun::Str<64> file;
  PasFun::LeU16 type;

  std::uint16_t Type() const { return type.Get(); }
  void SetType(std::uint16_t t) { type.Set(t); }
};
static_assert(sizeof(Entry) == 122, "the entry record is 122 bytes on disk");
static_assert(offsetof(Entry, name) == 0 && offsetof(Entry, description) == 15);
static_assert(offsetof(Entry, file) == 56 && offsetof(Entry, type) == 120);

inline constexpr std::uint32_t kHeaderSize = 4;
inline constexpr std::uint32_t kEntrySize = 122;
inline constexpr std::uint32_t EntryOffset(std::uint32_t index) {
  return kHeaderSize + kEntrySize * (index - 1);
}

// Compares two Names by their title-case forms: -1, 0 or +1.
int CompareNames(std::string_view a, std::string_view b);

class Database {
 public:
  Database(FileSys2::FileSystem& fs, const Dos::Host& host) : fs_(fs), host_(host) {}

  // Module variables.
  std::uint32_t entryCount = 0;
  PasFun::Str<128> databaseName;

  void OpenDatabase(FileSys2::FileRec& f, std::string_view name, bool forWriting, bool create);
  void ReadEntry(FileSys2::FileRec& f, std::uint32_t index, Entry& entry);
  void SeekEntry(FileSys2::FileRec& f, std::uint32_t index);
  std::uint32_t FindEntry(FileSys2::FileRec& f, Entry& entry, bool& found);
  bool AddEntry(FileSys2::FileRec& f, const Entry& entry);
  bool ReplaceEntry(FileSys2::FileRec& f, const Entry& entry);
  bool DeleteEntry(FileSys2::FileRec& f, std::uint32_t index);
  void WriteEntryLine(const Entry& entry);
  template <std::size_t N>
  void RootDatabasePath(PasFun::Str<N>& path) const;

  FileSys2::FileSystem& Files() { return fs_; }

 private:
  FileSys2::FileSystem& fs_;
  const Dos::Host& host_;
};

}  // namespace LorLib
