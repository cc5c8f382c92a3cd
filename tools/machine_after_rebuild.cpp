// What a rebuild of the machine's documents catalogue does once the topics are
// written and before the new catalogue is put in place: the full-text index
// of its pages, written beside its lor.ini, so that it is replaced with the
// catalogue. The index of the catalogue in place is the start: only the
// pages that changed since are read again.
#include <sys/stat.h>

#include <filesystem>
#include <iostream>
#include <system_error>

#include "db/dos_machine.h"
#include "db/text_index.h"
#include "tools/machine_topics.h"

namespace MachineTopics {

namespace fs = std::filesystem;

bool AfterRebuild(const std::string& generation, bool quiet, std::string& /*error*/) {
  const std::string index = generation + "/" + std::string(TextIndex::kCatalogueIndexName);
  const std::string base = fs::path(generation).parent_path().string();
  const std::string old =
      Dos::Machine::CatalogueOf(base) + "/" + std::string(TextIndex::kCatalogueIndexName);
  std::error_code ec;
  if (fs::is_regular_file(old, ec) && fs::copy_file(old, index, ec)) {
    fs::permissions(index, fs::perms::owner_read | fs::perms::owner_write, ec);
  }
  // A catalogue that others may read gets an index that holds only what
  // everyone may read, readable by all.
  struct stat st {};
  TextIndex::RefreshOptions options;
  options.publicOnly = ::stat(generation.c_str(), &st) == 0 && (st.st_mode & S_IROTH);
  TextIndex::RefreshStats stats;
  std::string why;
  const bool made = TextIndex::RefreshFile(index, generation + "/lor.ini", options, stats, why) &&
                    TextIndex::Seal(index, options.publicOnly, why);
  fs::remove(index + ".lock", ec);
  if (!made) {
    // The catalogue stands without its index: the find box walks it.
    fs::remove(index, ec);
    fs::remove(index + ".stale", ec);
    if (!quiet)
      std::cerr << "lorcat: the index of the machine's documents was not made: " << why << "\n";
  }
  return true;
}

}  // namespace MachineTopics
