// The ranked find: the full-text index of the catalogue on drive C: asked
// for a typed text, and its results turned back into entries of the tree.
// A result is known by the Names from the root down to it; its entry is read
// from its database when it is drawn, so a row shows the entry as it stands.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/app.h"
#include "db/text_index.h"

namespace Browser {

// The index of the catalogue on drive C: and whether it can be asked now.
struct CatalogueIndex {
  std::optional<std::string> path;          // nothing: no cache to keep one in
  std::unique_ptr<TextIndex::Index> index;  // open for reading, when ready
  // The index of the machine's documents, beside the catalogue drive M:
  // names, when the catalogue has topics that lead there.
  std::unique_ptr<TextIndex::Index> machine;
  bool refreshing = false;  // a refresh runs (or was started now)
};

// Opens the index of drive C:'s catalogue. One that is missing, marked stale
// or older than the catalogue's databases is not used: with startRefresh a
// refresh is started in a process of its own, and refreshing tells so. A
// catalogue with topics on drive M: needs the machine's index as well.
CatalogueIndex OpenCatalogueIndex(Lor19::App& app, bool startRefresh);
// The index beside the machine's documents catalogue drive M: names, or
// nothing (no catalogue, or one made without its index).
std::unique_ptr<TextIndex::Index> OpenMachineIndex(Lor19::App& app);

// Brings the index of drive C:'s catalogue in line with a change just made
// (its database flushed). An index not made yet is left to the next find;
// an update that fails marks the index stale, and the change stands.
void UpdateCatalogueIndex(Lor19::App& app);

// Marks the index of drive C:'s catalogue stale (a page is being edited).
void MarkCatalogueIndexStale(Lor19::App& app);

// An entry the index named, read from the tree as it stands.
struct Resolved {
  LorLib::Entry entry;
  // Per topic on the way, from the root down: its entry, the record of it in
  // the database above, and its own database.
  std::vector<LorLib::Entry> topics;
  std::vector<std::uint32_t> records;     // one more than topics: the entry's record last
  std::vector<Lor19::Text128> databases;  // the root's first, then each topic's
};

// Reads the entry a key names, from the root database down; false when one
// of its Names is no longer there.
bool Resolve(Lor19::App& app, std::string_view key, Resolved& out);

// The key's topic path, the root's Name for an entry of the root, "\" between
// Names (DOS text).
std::string KeyPath(Lor19::App& app, std::string_view key);

// The key of the topic path's levels 1..depth ("" at the root).
std::string PathKey(const Lor19::App& app);

// Rebuilds the topic path down to a resolved entry, the bar on it.
void LandOn(Lor19::App& app, const Resolved& place);

// The results of one text, in rank order.
class RankedFind {
 public:
  RankedFind(Lor19::App& app, CatalogueIndex& index) : app_(app), index_(index) {}

  // dosText is the typed text; under the key of the topic found below.
  void Start(std::string_view dosText, std::string under, std::size_t limit = 1000);
  std::uint32_t Count() const { return static_cast<std::uint32_t>(hits_.size()); }
  const TextIndex::Hit& Hit(std::uint32_t n) const { return hits_[n - 1]; }
  // The entry of result n as it stands; its Name gets its section or package
  // when another result has the same Name ("printf (3)").
  bool Read(std::uint32_t n, LorLib::Entry& entry);
  bool ReadPlain(std::uint32_t n, Resolved& place);
  // The line of a text match's document that matched (host text), or "".
  std::string MatchLine(std::uint32_t n);

 private:
  Lor19::App& app_;
  // The machine's results below the topics that lead to it, their keys from
  // the root the user browses, ranked in with the catalogue's own.
  void AddMachineHits(const TextIndex::Query& query);

  CatalogueIndex& index_;
  std::vector<TextIndex::Hit> hits_;
  std::vector<std::string> words_;
  std::vector<bool> shared_;  // per result: another result has its Name
  std::uint32_t lineOf_ = 0;
  std::string line_;
};

}  // namespace Browser
