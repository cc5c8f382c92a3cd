// Any bytes as a database file: every operation that reads must stay inside
// the records and show only text that ends within its field.
#include <cstdint>
#include <string_view>

#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LorFuzz::Rig rig;
  const std::string path = LorFuzz::ScratchDir() + "/fuzz.db";
  LorFuzz::WriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));

  LorLib::DatabaseFile f;
  rig.app.db.Open(f, "C:\\fuzz.db", LorLib::OpenMode::kRead);
  if (!f.IsOpen()) return 0;
  const std::uint32_t count = f.count;
  // The count may not exceed the whole records that fit after the first 4 bytes: 4 + 2 *
  // kEntrySize + 1 bytes allow 2. Below 4 bytes the bound is 0, as the unsigned subtraction would
  // wrap.
  if (count > (size < 4 ? 0 : (size - 4) / LorLib::kEntrySize)) __builtin_trap();

  LorLib::Entry entry;
  // Records are numbered from 1; the limit of 64 bounds the work per input.
  for (std::uint32_t i = 1; i <= count && i <= 64; ++i) {
    rig.app.db.ReadEntry(f, i, entry);
    if (entry.name.Length() > 15 || entry.description.Length() > 41 || entry.file.Length() > 64)
      __builtin_trap();
    rig.app.db.WriteEntryLine(entry);
  }
  if (count > 0) {
    LorLib::Entry key;
    key.name.Assign(size > 4 ? std::string_view(reinterpret_cast<const char*>(data) + 4,
                                                size - 4 < 15 ? size - 4 : 15)
                             : std::string_view("A"));
    const std::uint32_t at = rig.app.db.FindEntry(f, key).index;
    // One past the last record is a valid answer too: with 3 records, 1 to 4 pass.
    if (at < 1 || at > count + 1) __builtin_trap();
  }
  rig.app.fs.CloseFile(f);
  return 0;
}
