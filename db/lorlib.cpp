#include "db/lorlib.h"

#include <string>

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
  bool relative =
      parts.drive.Empty() && (parts.directory.Empty() || !Dos::IsSeparator(parts.directory[0]));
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

void Database::OpenDatabase(FileRec& f, std::string_view name, bool forWriting, bool create) {
  PasFun::Str<128> fileName(name);  // name may be databaseName itself
  if (forWriting) {
    FileLib2::OpenForChange(fs_, f, fileName.View(), create);
  } else {
    FileLib2::OpenForReading(fs_, f, fileName.View());
  }
  databaseName = fileName;
  entryCount = 0;
  if (f.result != fileOk) return;

  PasFun::LeU32 stored;
  fs_.ReadBlock(f, &stored, sizeof stored);
  std::uint32_t count = f.result == fileOk && f.lastCount == sizeof stored ? stored.Get() : 0;
  // The system never writes a count that the file does not hold, but files are
  // copied and cut: count only the whole entries present, so that nothing
  // reads past the end into a record left half filled. (A file shorter than 4
  // bytes, or with a count of 0, is an empty database.)
  std::uint64_t size = fs_.FileSize(f);
  if (f.result != fileOk) return;
  std::uint64_t present = size < kHeaderSize ? 0 : (size - kHeaderSize) / kEntrySize;
  entryCount = count < present ? count : static_cast<std::uint32_t>(present);
}

void Database::SeekEntry(FileRec& f, std::uint32_t index) {
  fs_.SetFilePos(f, EntryOffset(index));
}

void Database::ReadEntry(FileRec& f, std::uint32_t index, Entry& entry) {
  SeekEntry(f, index);
  fs_.ReadBlock(f, &entry, sizeof entry);
}

std::uint32_t Database::ReadEntries(FileRec& f, std::uint32_t index, Entry* entries,
                                    std::uint32_t n) {
  if (n > kEntriesPerRead) n = kEntriesPerRead;
  SeekEntry(f, index);
  fs_.ReadBlock(f, entries, static_cast<std::uint16_t>(n * kEntrySize));
  return f.result == fileOk ? f.lastCount / kEntrySize : 0;
}

EntryPlace Database::FindEntry(FileRec& f, Entry& entry) {
  PasFun::Str<21> key(entry.name.View());
  PasFun::TitleCase(key);

  std::uint32_t low = 1, high = entryCount, mid = 1;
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
  if (entryCount > 0 && order < 0) ++mid;
  SeekEntry(f, mid);
  return {mid, false};
}

bool Database::ReadWhole(FileRec& f, std::uint32_t index, Entry& entry) {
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

ChangeResult Database::AddEntry(FileRec& f, const Entry& entry) {
  Entry work = entry;
  const auto [pos, found] = FindEntry(f, work);
  if (found) return ChangeResult::kNameTaken;
  std::uint32_t count = entryCount;

  // The writes are ordered so that every stored entry stays visible at every
  // moment: the slot behind the end is filled before the count takes it in,
  // and each move copies an entry one slot up before its old slot is
  // overwritten. A stop between two writes leaves at worst one entry twice.
  if (pos > count) {
    if (!WriteEntryAt(f, pos, entry)) return ChangeResult::kWriteFailed;
  } else {
    if (!ReadWhole(f, count, work) || !WriteEntryAt(f, count + 1, work))
      return ChangeResult::kWriteFailed;
  }
  if (!WriteCount(f, count + 1)) return ChangeResult::kWriteFailed;
  entryCount = count + 1;
  if (pos > count) return ChangeResult::kDone;

  for (std::uint32_t i = count - 1; i >= pos; --i) {  // pos >= 1: i never wraps
    if (!ReadWhole(f, i, work) || !WriteEntryAt(f, i + 1, work)) return ChangeResult::kWriteFailed;
  }
  if (!WriteEntryAt(f, pos, entry)) return ChangeResult::kWriteFailed;
  return ChangeResult::kDone;
}

ChangeResult Database::ReplaceEntry(FileRec& f, const Entry& entry) {
  Entry work = entry;
  const auto [pos, found] = FindEntry(f, work);
  SeekEntry(f, pos);
  if (!found) return ChangeResult::kNoLongerThere;
  if (!WriteEntryAt(f, pos, entry)) return ChangeResult::kWriteFailed;
  return ChangeResult::kDone;
}

ChangeResult Database::DeleteEntry(FileRec& f, std::uint32_t index) {
  // Entry 0 does not exist; its offset would lie 4 GB into the file.
  if (index == 0 || index > entryCount) return ChangeResult::kNoLongerThere;
  PasFun::Str<128> name = databaseName;

  bool ready = f.IsWritable();
  if (!ready) {
    fs_.CloseFile(f);
    OpenDatabase(f, name.View(), true, false);
    ready = f.result == fileOk;
  }
  if (!ready || index > entryCount) {
    fs_.CloseFile(f);
    OpenDatabase(f, name.View(), false, false);
    return ready ? ChangeResult::kNoLongerThere : ChangeResult::kNotWritable;
  }

  if (entryCount == 1) {
    // Deleted while the lock is held, so a writer waiting for it finds the
    // file gone instead of writing into a deleted one.
    const bool deleted = fs_.DeleteFile(name.View());
    fs_.CloseFile(f);
    if (!deleted) {
      // The entry is still there (a directory that cannot be written, say):
      // reporting it deleted would be wrong.
      OpenDatabase(f, name.View(), false, false);
      return ChangeResult::kWriteFailed;
    }
    entryCount = 0;
    return ChangeResult::kDone;
  }

  // Moving each entry one slot down overwrites first the deleted entry, then
  // only slots whose entry has already been copied: nothing stored is lost
  // at any moment, and the last entry stands twice until the count shrinks.
  std::uint32_t count = entryCount;
  bool ok = true;
  Entry work;
  for (std::uint32_t i = index + 1; ok && i <= count; ++i) {
    ok = ReadWhole(f, i, work) && WriteEntryAt(f, i - 1, work);
  }
  ok = ok && WriteCount(f, count - 1);
  fs_.CloseFile(f);  // flushes the change and lets the lock go
  ok = ok && f.result == fileOk;
  OpenDatabase(f, name.View(), false, false);
  return ok ? ChangeResult::kDone : ChangeResult::kWriteFailed;
}

void Database::WriteEntryLine(const Entry& entry) {
  // Every byte of the Name and Description as its glyph, in the locale's
  // character set, then the host's line end, so listings pipe into other tools.
  host_.WriteLine(EntryLine(entry));
}

std::string EntryLine(const Entry& entry) {
  static constexpr const char* kLabels[] = {"(Topic)       ", "(Lor Page)    ", "(Windows Help)",
                                            "(Program)     "};
  std::uint16_t type = entry.Type();
  std::string line = type < 4 ? kLabels[type] : "(Unknown)     ";
  line += " : ";
  std::string_view name = entry.name.View();
  line += name;
  line.append(entry.name.capacity - name.size(), ' ');
  line += "-- ";
  line += entry.description.View();
  return line;
}

}  // namespace LorLib
