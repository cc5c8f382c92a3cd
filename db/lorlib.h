// LorLib: the entry database. Every topic has a database file of its own: a
// 4-byte little-endian count followed by 122-byte entries in ascending order
// of the title-case form of their Name. A database open in a program is a
// DatabaseFile its caller owns: the open file, its count and its name.
//
// A file the system did not write (copied, cut short, patched) is read as far
// as it makes sense: shorter than 4 bytes or holding a count of 0 it is an empty
// database, and a count larger than the whole entries the file holds is taken
// as the number of entries present. Text fields are read up to their NUL or
// the end of the field, so no content of a file reads outside an entry.
//
// Changes keep every stored entry visible at every moment: a change stopped
// after any single write (a kill, a full disk) leaves at worst one entry twice,
// as two byte-identical neighbours, never one missing. A reader takes no lock
// and may see that short-lived double. An add that finds such a pair in the
// last block of the entries it moves takes the copy's slot as its room, so a
// copy left behind goes with the next add before it; lorcat check --repair
// removes the others.
//
// Several programs may change one database (a shared catalogue, two
// terminals): a change opens the file for writing, which waits for the file's
// exclusive lock and reads the count under it, makes its writes, and closes the
// file, which flushes them to the medium once and lets the lock go. Between
// changes the file is not locked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/dos.h"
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
// As many entries as one read of the file layer holds.
inline constexpr std::uint32_t kEntriesPerRead = 0xFFFF / kEntrySize;
inline constexpr std::uint32_t EntryOffset(std::uint32_t index) {
  return kHeaderSize + kEntrySize * (index - 1);
}

// The path of an entry's file: its File value resolved against the directory
// of the database file base. A relative name gets the base's drive and
// directory in front (rebuilt from its 8.3 parts), an absolute one stays as it
// is, and the first of exactly two words stays in front as a prefix. Callers
// assign it to their own buffer, which cuts it (128 characters in the search,
// 64 in the browser).
std::string EntryFilePath(std::string_view file, std::string_view base);

// The listing line of an entry, as DOS text without its line end.
std::string EntryLine(const Entry& entry);

// Compares two Names by their title-case forms: -1, 0 or +1.
int CompareNames(std::string_view a, std::string_view b);

// How AddEntry, ReplaceEntry or DeleteEntry ended. Only kDone changed the file.
enum class ChangeResult : std::uint8_t {
  kDone,
  kNameTaken,      // AddEntry: an entry of that Name is stored already
  kNoLongerThere,  // ReplaceEntry: no entry of that Name; DeleteEntry: no entry at the index
  kNotWritable,    // DeleteEntry: the database could not be opened for writing
  kWriteFailed,    // a read, write, flush or delete of the file failed (f.result holds a
                   // failed transfer); no entry stored before is lost
};

// Where FindEntry's Name stands: its entry's number when found, else the number
// at which it is to be inserted (1 .. count + 1).
struct EntryPlace {
  std::uint32_t index = 1;
  bool found = false;
};

// How Database::Open opens a database file.
enum class OpenMode : std::uint8_t {
  kRead,             // for reading, without a lock
  kChange,           // for one change, under the file's lock (held until it is
                     // closed), the count read under it
  kCreateForChange,  // kChange, making a missing file exclusively, so a file
                     // another program has just made is opened as it is
};

// A database file as its caller holds it: the open file, its count (read at
// the open, kept by the changes made through it) and the name it was opened
// by. Each holder has its own, so opening one database changes nothing of
// another.
struct DatabaseFile : FileSys2::FileRec {
  std::uint32_t count = 0;
  PasFun::Str<128> name;
};

class Database {
 public:
  Database(FileSys2::FileSystem& fs, const Dos::Host& host) : fs_(fs), host_(host) {}

  // Opens the database name into f, its count read (0 when it did not open).
  void Open(DatabaseFile& f, std::string_view name, OpenMode mode);
  // The count of the database open in f read again, bounded by the file's
  // size now, or by its size when it was opened (sizeAtOpen: the open itself
  // read it).
  void ReadCount(DatabaseFile& f, bool sizeAtOpen = false);
  void ReadEntry(DatabaseFile& f, std::uint32_t index, Entry& entry);
  // Reads entries index .. index + n - 1 (n at most kEntriesPerRead) with one
  // read: the number of whole entries read, fewer where the file ends first.
  std::uint32_t ReadEntries(DatabaseFile& f, std::uint32_t index, Entry* entries, std::uint32_t n);
  void SeekEntry(FileSys2::FileRec& f, std::uint32_t index);
  // Binary search by title-case Name; when not found, f is positioned at the
  // insertion point. entry is the work buffer; its content on return is
  // unspecified.
  EntryPlace FindEntry(DatabaseFile& f, Entry& entry);
  // A read or write that fails (fileShortWrite on a full disk, or any error)
  // gives kWriteFailed; a taken Name changes nothing.
  ChangeResult AddEntry(DatabaseFile& f, const Entry& entry);
  ChangeResult ReplaceEntry(DatabaseFile& f, const Entry& entry);
  // Leaves f open for reading, or closed and the file deleted when the only
  // entry went. f open for reading is reopened for writing first (the lock,
  // and the count read under it); f already open for writing is the change of
  // a caller that checked the index under the lock. kNoLongerThere for an
  // index outside 1..f.count (checked again under the lock), kWriteFailed
  // when the file of the only entry cannot be deleted or a transfer or flush
  // failed.
  ChangeResult DeleteEntry(DatabaseFile& f, std::uint32_t index);
  // The listing line of entry on standard output, ending with LF.
  void WriteEntryLine(const Entry& entry);
  // drive + directory of the executable + "lor.ini", cut at the capacity.
  template <std::size_t N>
  void RootDatabasePath(PasFun::Str<N>& path) const {
    PasFun::Str<128> program;
    host_.GetProgramPath(program);
    Dos::FileNameParts parts;
    Dos::SplitFileName(program.View(), parts);
    path.Assign(parts.drive.View());
    path.Append(parts.directory.View());
    path.Append("lor.ini");
  }

  FileSys2::FileSystem& Files() { return fs_; }

 private:
  bool WriteEntryAt(FileSys2::FileRec& f, std::uint32_t index, const Entry& entry);
  bool WriteCount(FileSys2::FileRec& f, std::uint32_t count);
  bool ReadWhole(DatabaseFile& f, std::uint32_t index, Entry& entry);
  // n entries (at most kEntriesPerRead) from index with one read or write.
  bool ReadSpan(FileSys2::FileRec& f, std::uint32_t index, Entry* entries, std::uint32_t n);
  bool WriteSpan(FileSys2::FileRec& f, std::uint32_t index, const Entry* entries, std::uint32_t n);
  // Copies entries from .. to one slot up, in blocks from the end down.
  bool MoveUp(FileSys2::FileRec& f, std::uint32_t from, std::uint32_t to, std::vector<Entry>& block,
              std::uint32_t held);

  FileSys2::FileSystem& fs_;
  const Dos::Host& host_;
};

}  // namespace LorLib
