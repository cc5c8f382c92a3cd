#include "db/lorlib.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "db/entry_types.h"
#include "db/filelib2.h"

namespace LorLib {

using FileSys2::fileOk;
using FileSys2::FileRec;

int CompareNames(std::string_view a, std::string_view b) {
  std::string x(a), y(b);
  PasFun::TitleCase(x.data(), x.size());
  PasFun::TitleCase(y.data(), y.size());
  return PasFun::Compare(x, y);
}

std::string EntryFilePath(std::string_view file, std::string_view base) {
  PasFun::Str<128> value(file);
  PasFun::Str<64> prefix;
  if (PasFun::CountWords(value.View()) == 2) PasFun::TakeFirstWord(value, prefix);

  Dos::FileNameParts parts;
  Dos::SplitFileName(value.View(), parts);
  // A File beginning with "~/" is the user's own (the host layer takes it
  // from $HOME), not a name in the database's directory.
  bool relative = parts.drive.Empty() &&
                  (parts.directory.Empty() || !Dos::IsSeparator(parts.directory[0])) &&
                  !Dos::IsHomePath(value.View());
  std::string path;
  if (relative) {
    Dos::FileNameParts baseParts;
    Dos::SplitFileName(base, baseParts);
    path.append(baseParts.drive.View()).append(baseParts.directory.View());
    path.append(parts.directory.View()).append(parts.name.View()).append(parts.extension.View());
  } else {
    path = value.ToString();
  }
  if (prefix.Empty()) return path;
  return prefix.ToString() + " " + path;
}

void Database::Open(DatabaseFile& f, std::string_view name, OpenMode mode) {
  PasFun::Str<128> fileName(name);  // name may be f.name itself
  const bool forChange = mode != OpenMode::kRead;
  if (forChange) {
    FileLib2::OpenForChange(fs_, f, fileName.View(), mode == OpenMode::kCreateForChange);
  } else {
    FileLib2::OpenForReading(fs_, f, fileName.View());
  }
  f.name = fileName;
  f.count = 0;
  if (f.result != fileOk) return;
  ReadCount(f, !forChange);
}

void Database::ReadCount(DatabaseFile& f, bool sizeAtOpen) {
  f.count = 0;
  fs_.SetFilePos(f, 0);
  PasFun::LeU32 stored;
  fs_.ReadBlock(f, &stored, sizeof stored);
  std::uint32_t count = f.result == fileOk && f.lastCount == sizeof stored ? stored.Get() : 0;
  // The system never writes a count that the file does not hold, but files are
  // copied and cut: count only the whole entries present, so that nothing
  // reads past the end into a record left half filled. (A file shorter than 4
  // bytes, or with a count of 0, is an empty database.)
  // A reading open's own look at the file gives its size; a change reads it
  // under the lock.
  std::uint64_t size = sizeAtOpen ? fs_.SizeAtOpen(f) : fs_.FileSize(f);
  if (f.result != fileOk) return;
  std::uint64_t present = size < kHeaderSize ? 0 : (size - kHeaderSize) / kEntrySize;
  f.count = count < present ? count : static_cast<std::uint32_t>(present);
}

void Database::SeekEntry(FileRec& f, std::uint32_t index) {
  fs_.SetFilePos(f, EntryOffset(index));
}

void Database::ReadEntry(DatabaseFile& f, std::uint32_t index, Entry& entry) {
  SeekEntry(f, index);
  fs_.ReadBlock(f, &entry, sizeof entry);
}

std::uint32_t Database::ReadEntries(DatabaseFile& f, std::uint32_t index, Entry* entries,
                                    std::uint32_t n) {
  if (n > kEntriesPerRead) n = kEntriesPerRead;
  SeekEntry(f, index);
  fs_.ReadBlock(f, entries, static_cast<std::uint16_t>(n * kEntrySize));
  return f.result == fileOk ? f.lastCount / kEntrySize : 0;
}

EntryPlace Database::FindEntry(DatabaseFile& f, Entry& entry) {
  PasFun::Str<21> key(entry.name.View());
  PasFun::TitleCase(key);

  std::uint32_t low = 1, high = f.count, mid = 1;
  int order = 0;
  while (low <= high) {
    mid = low + (high - low) / 2;
    ReadEntry(f, mid, entry);
    PasFun::TitleCase(entry.name);
    order = PasFun::Compare(entry.name.View(), key.View());
    if (order == 0) return {mid, true};
    if (order < 0) {
      low = mid + 1;
    } else {
      high = mid - 1;  // mid >= low >= 1, so this never wraps
    }
  }
  if (f.count > 0 && order < 0) ++mid;
  SeekEntry(f, mid);
  return {mid, false};
}

bool Database::ReadWhole(DatabaseFile& f, std::uint32_t index, Entry& entry) {
  ReadEntry(f, index, entry);
  return f.result == fileOk && f.lastCount == sizeof entry;
}

bool Database::WriteEntryAt(FileRec& f, std::uint32_t index, const Entry& entry) {
  SeekEntry(f, index);
  fs_.WriteBlock(f, &entry, sizeof entry);
  return f.result == fileOk;
}

bool Database::WriteCount(FileRec& f, std::uint32_t count) {
  PasFun::LeU32 stored;
  stored.Set(count);
  fs_.SetFilePos(f, 0);
  fs_.WriteBlock(f, &stored, sizeof stored);
  return f.result == fileOk;
}

namespace {

bool SameBytes(const Entry& a, const Entry& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool Database::ReadSpan(FileRec& f, std::uint32_t index, Entry* entries, std::uint32_t n) {
  SeekEntry(f, index);
  const auto bytes = static_cast<std::uint16_t>(n * kEntrySize);
  fs_.ReadBlock(f, entries, bytes);
  return f.result == fileOk && f.lastCount == bytes;
}

bool Database::WriteSpan(FileRec& f, std::uint32_t index, const Entry* entries, std::uint32_t n) {
  SeekEntry(f, index);
  fs_.WriteBlock(f, entries, static_cast<std::uint16_t>(n * kEntrySize));
  return f.result == fileOk;
}

bool Database::MoveUp(FileRec& f, std::uint32_t from, std::uint32_t to, std::vector<Entry>& block,
                      std::uint32_t held) {
  // Blocks from the end down: each write copies entries one slot up over a
  // slot whose entry is already copied, so at every moment the only entry
  // stored twice is the one at the lower end of the block just written,
  // beside its copy. held: entries to - held + 1 .. to are in block already.
  std::uint32_t top = to;
  while (top >= from) {
    std::uint32_t n = std::min(top - from + 1, kEntriesPerRead);
    if (held > 0) n = std::min(n, held);
    const std::uint32_t low = top - n + 1;
    if (held == 0 && !ReadSpan(f, low, block.data(), n)) return false;
    const Entry* first = held == 0 ? block.data() : block.data() + (held - n);
    if (!WriteSpan(f, low + 1, first, n)) return false;
    held = 0;
    if (low == from) break;  // from >= 1: top never wraps
    top = low - 1;
  }
  return true;
}

ChangeResult Database::AddEntry(DatabaseFile& f, const Entry& entry) {
  Entry work = entry;
  const auto [pos, found] = FindEntry(f, work);
  if (found) return ChangeResult::kNameTaken;
  std::uint32_t count = f.count;

  // Every stored entry stays visible at every moment: the slot behind the end
  // is filled before the count takes it in, and the entries from the place
  // on are copied one slot up in blocks, from the end down. A stop between
  // two writes leaves at worst one entry twice, as two byte-identical
  // neighbours.
  if (pos > count) {
    if (!WriteEntryAt(f, pos, entry) || !WriteCount(f, count + 1))
      return ChangeResult::kWriteFailed;
    f.count = count + 1;
    return ChangeResult::kDone;
  }

  // The last block of the entries to move is read first. Two byte-identical
  // neighbours in it are what a change stopped earlier left behind: the
  // second of them is the room the new entry needs, so only the entries up
  // to the first of them move and the count stays.
  std::vector<Entry> block(kEntriesPerRead);
  const std::uint32_t n = std::min(count - pos + 1, kEntriesPerRead);
  const std::uint32_t low = count - n + 1;
  if (!ReadSpan(f, low, block.data(), n)) return ChangeResult::kWriteFailed;
  for (std::uint32_t i = 0; i + 1 < n; ++i) {
    if (!SameBytes(block[i], block[i + 1])) continue;
    const std::uint32_t twice = low + i;  // the first of the pair
    if (!MoveUp(f, pos, twice, block, i + 1)) return ChangeResult::kWriteFailed;
    if (!WriteEntryAt(f, pos, entry)) return ChangeResult::kWriteFailed;
    return ChangeResult::kDone;
  }

  if (!WriteEntryAt(f, count + 1, block[n - 1]) || !WriteCount(f, count + 1))
    return ChangeResult::kWriteFailed;
  f.count = count + 1;
  if (count > pos && !MoveUp(f, pos, count - 1, block, n - 1)) return ChangeResult::kWriteFailed;
  if (!WriteEntryAt(f, pos, entry)) return ChangeResult::kWriteFailed;
  return ChangeResult::kDone;
}

ChangeResult Database::ReplaceEntry(DatabaseFile& f, const Entry& entry) {
  Entry work = entry;
  const auto [pos, found] = FindEntry(f, work);
  SeekEntry(f, pos);
  if (!found) return ChangeResult::kNoLongerThere;
  if (!WriteEntryAt(f, pos, entry)) return ChangeResult::kWriteFailed;
  return ChangeResult::kDone;
}

ChangeResult Database::DeleteEntry(DatabaseFile& f, std::uint32_t index) {
  // Entry 0 does not exist; its offset would lie 4 GB into the file.
  if (index == 0 || index > f.count) return ChangeResult::kNoLongerThere;
  const PasFun::Str<128> name = f.name;

  bool ready = f.IsWritable();
  if (!ready) {
    fs_.CloseFile(f);
    Open(f, name.View(), OpenMode::kChange);
    ready = f.result == fileOk;
  }
  if (!ready || index > f.count) {
    fs_.CloseFile(f);
    Open(f, name.View(), OpenMode::kRead);
    return ready ? ChangeResult::kNoLongerThere : ChangeResult::kNotWritable;
  }

  if (f.count == 1) {
    // Deleted while the lock is held, so a writer waiting for it finds the
    // file gone instead of writing into a deleted one.
    const bool deleted = fs_.DeleteFile(name.View());
    fs_.CloseFile(f);
    if (!deleted) {
      // The entry is still there (a directory that cannot be written, say):
      // reporting it deleted would be wrong.
      Open(f, name.View(), OpenMode::kRead);
      return ChangeResult::kWriteFailed;
    }
    f.count = 0;
    return ChangeResult::kDone;
  }

  // Moving each entry one slot down overwrites first the deleted entry, then
  // only slots whose entry has already been copied: nothing stored is lost
  // at any moment, and the last entry stands twice until the count shrinks.
  // In blocks from the front on: the last entry of each block written stands
  // twice, beside its copy, until the next block overwrites it.
  std::uint32_t count = f.count;
  bool ok = true;
  std::vector<Entry> block(kEntriesPerRead);
  for (std::uint32_t i = index + 1; ok && i <= count;) {
    const std::uint32_t n = std::min(count - i + 1, kEntriesPerRead);
    ok = ReadSpan(f, i, block.data(), n) && WriteSpan(f, i - 1, block.data(), n);
    i += n;
  }
  ok = ok && WriteCount(f, count - 1);
  fs_.CloseFile(f);  // flushes the change and lets the lock go
  ok = ok && f.result == fileOk;
  Open(f, name.View(), OpenMode::kRead);
  return ok ? ChangeResult::kDone : ChangeResult::kWriteFailed;
}

void Database::WriteEntryLine(const Entry& entry) {
  // Every byte of the Name and Description as its glyph, in the locale's
  // character set, then the host's line end, so listings pipe into other tools.
  host_.WriteLine(EntryLine(entry));
}

std::string EntryLine(const Entry& entry) {
  std::string line(TypeRow(entry.Type()).listingLabel);
  line += " : ";
  std::string_view name = entry.name.View();
  line += name;
  line.append(entry.name.capacity - name.size(), ' ');
  line += "-- ";
  line += entry.description.View();
  return line;
}

}  // namespace LorLib
