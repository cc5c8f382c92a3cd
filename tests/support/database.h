// Building and reading entry database files for tests, byte by byte and
// without the database code, so a test can set up a topic tree or check what
// a change left in a file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/lorlib.h"

namespace LorTest {

// An entry record with the given fields (each cut at its field size).
LorLib::Entry MakeEntry(std::string_view name, std::string_view description = "",
                        std::string_view file = "", std::uint16_t type = LorLib::kLorPage);

// Writes a database file at the host path: the count, then the entries as given
// (the caller keeps them in order). Directories on the way are created.
void WriteDatabase(const std::string& hostPath, const std::vector<LorLib::Entry>& entries);

// The raw bytes of a database file holding the entries (for damaged-file tests
// that cut or patch them).
std::string PackDatabase(const std::vector<LorLib::Entry>& entries);

// The count stored at offset 0 and the entries 1..count that the file holds
// in full; a missing file gives count 0 and no entries.
struct DatabaseFile {
  bool exists = false;
  std::uint32_t count = 0;
  std::uint64_t size = 0;
  std::vector<LorLib::Entry> entries;
};
DatabaseFile ReadDatabase(const std::string& hostPath);

// Runs the independent packer tests/support/lor_pack.py with the words (each
// passed as one argument) and the text on its standard input; returns its
// standard output. ok is false when python3 or the script failed.
std::string RunLorPack(const std::vector<std::string>& words, const std::string& input, bool& ok);

// The Names of the entries, in file order.
std::vector<std::string> NamesOf(const std::vector<LorLib::Entry>& entries);

}  // namespace LorTest
