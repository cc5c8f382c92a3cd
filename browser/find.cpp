#include "browser/find.h"

#include <algorithm>
#include <cstring>

#include "browser/list_view.h"
#include "db/filelib2.h"
#include "db/pasfun.h"
#include "entries/open_entry.h"

namespace Browser {

namespace {

// Records read with one call while walking a database (31 KiB).
constexpr std::uint32_t kBlock = 256;
static_assert(kBlock <= LorLib::kEntriesPerRead);
// Databases kept open for drawing rows.
constexpr int kOpenTopics = 4;
// An open database costs the walk about as much as this many records.
constexpr std::uint32_t kOpenCost = 16;

constexpr std::uint32_t kNoTopic = 0xFFFFFFFF;

}  // namespace

struct Finder::Frame {
  std::uint32_t topic = 0;
  LorLib::DatabaseFile file;  // its count ends the walk of the topic
  std::uint32_t next = 1;     // the next record to examine
  std::optional<FileSys2::FileIdentity> id;
  std::uint64_t keptBefore = 0;  // results kept when the topic was entered
  bool examine = true;           // false: its entries were examined by an earlier visit
  // Made when the walk first reaches this depth, then kept.
  std::unique_ptr<LorLib::Entry[]> block;
  std::uint32_t blockStart = 0;  // record number of block[0]
  std::uint32_t blockCount = 0;
};

struct Finder::OpenTopic {
  std::uint32_t topic = kNoTopic;
  LorLib::DatabaseFile file;
};

struct Finder::MemoInForce {
  explicit MemoInForce(Finder& f) : finder(f) {
    if (finder.memo_) finder.memo_->Resume();
  }
  ~MemoInForce() {
    if (finder.memo_) finder.memo_->Pause();
  }
  Finder& finder;
};

Finder::Finder(Lor19::App& app)
    : app_(app),
      rootDepth_(app.st.path.depth),
      frames_(new Frame[Lor19::kLevels]),
      open_(new OpenTopic[kOpenTopics]) {
  for (int level = 0; level <= rootDepth_; ++level) {
    pathIds_.push_back(app_.fs.Identity(app_.st.path.levels[level].databaseFileName.View()));
  }
}

Finder::~Finder() {
  Stop();
  for (int i = 0; i < kOpenTopics; ++i) app_.fs.CloseFile(open_[i].file);
}

void Finder::Stop() {
  while (depth_ > 0) {
    app_.fs.CloseFile(frames_[depth_ - 1].file);
    --depth_;
  }
}

void Finder::Start(std::string_view text) {
  if (complete_ && Finished() && pattern_.FoundIn(text)) {
    Narrow(text);
    return;
  }
  complete_ = false;
  Stop();
  memo_.reset();
  memo_.emplace(app_.host, false);
  MemoInForce inForce(*this);
  for (int i = 0; i < kOpenTopics; ++i) {
    app_.fs.CloseFile(open_[i].file);
    open_[i].topic = kNoTopic;
  }
  text_ = std::string(text);
  pattern_ = PasFun::FoldedText(text_);
  names_.clear();
  descriptions_.clear();
  more_ = false;
  kept_ = 0;
  topics_.clear();
  visited_.clear();
  const Lor19::TopicLevel& root = app_.st.path.levels[rootDepth_];
  FoundTopic top;
  top.parent = kNoTopic;
  top.depth = rootDepth_;
  top.entry = root.topic;
  top.database = root.databaseFileName;
  topics_.push_back(top);

  Frame& frame = frames_[0];
  app_.db.Open(frame.file, root.databaseFileName.View(), LorLib::OpenMode::kRead);
  if (frame.file.result != FileSys2::fileOk) {
    app_.fs.CloseFile(frame.file);
    return;
  }
  frame.topic = 0;
  frame.next = 1;
  frame.id = pathIds_[static_cast<std::size_t>(rootDepth_)];
  if (frame.id) Visit(*frame.id, rootDepth_);
  frame.keptBefore = 0;
  frame.examine = true;
  frame.blockCount = 0;
  depth_ = 1;
}

void Finder::Narrow(std::string_view text) {
  text_ = std::string(text);
  pattern_ = PasFun::FoldedText(text_);
  const PasFun::FoldedText& pattern = pattern_;
  MemoInForce inForce(*this);
  // Both lists in walk order at once, so each database is opened once and
  // read in blocks. A Name match of the old text that holds the new one in
  // its Description alone joins the Description matches in its place.
  std::vector<FoundPlace> names, descriptions;
  LorLib::Entry entry;
  std::size_t n = 0, d = 0;
  while (n < names_.size() || d < descriptions_.size()) {
    const bool byName =
        d == descriptions_.size() || (n < names_.size() && WalkOrder(names_[n], descriptions_[d]));
    const FoundPlace place = byName ? names_[n++] : descriptions_[d++];
    if (!ReadForNarrowing(place, entry)) continue;
    if (byName && pattern.FoundIn(entry.name.View())) {
      names.push_back(place);
    } else if (pattern.FoundIn(entry.description.View())) {
      descriptions.push_back(place);
    }
  }
  for (int i = 0; i < Lor19::kLevels; ++i) app_.fs.CloseFile(frames_[i].file);
  names_ = std::move(names);
  descriptions_ = std::move(descriptions);
  kept_ = names_.size() + descriptions_.size();
}

bool Finder::ReadForNarrowing(FoundPlace place, LorLib::Entry& entry) {
  const FoundTopic& topic = topics_[place.topic];
  Frame& frame = frames_[topic.depth - rootDepth_];
  if (frame.topic != place.topic || !frame.file.IsOpen()) {
    app_.fs.CloseFile(frame.file);
    frame.topic = place.topic;
    frame.file.count = 0;
    frame.file.name = topic.database;
    frame.blockCount = 0;
    if (!frame.block) frame.block = std::make_unique<LorLib::Entry[]>(kBlock);
    FileLib2::OpenForReading(app_.fs, frame.file, topic.database.View());
    if (frame.file.result != FileSys2::fileOk) return false;
    // The count and the first block with one read: the count as a database
    // open takes it, no more than the whole entries the file holds.
    std::vector<char>& head = headBlock_;
    head.resize(LorLib::kHeaderSize + kBlock * LorLib::kEntrySize);
    app_.fs.ReadBlock(frame.file, head.data(), static_cast<std::uint16_t>(head.size()));
    if (frame.file.result != FileSys2::fileOk || frame.file.lastCount < LorLib::kHeaderSize) {
      return false;
    }
    PasFun::LeU32 stored;
    std::memcpy(&stored, head.data(), sizeof stored);
    const std::uint64_t size = app_.fs.SizeAtOpen(frame.file);
    const std::uint64_t present =
        size < LorLib::kHeaderSize ? 0 : (size - LorLib::kHeaderSize) / LorLib::kEntrySize;
    frame.file.count = static_cast<std::uint32_t>(std::min<std::uint64_t>(stored.Get(), present));
    frame.blockStart = 1;
    frame.blockCount = std::min<std::uint32_t>(
        frame.file.count, (frame.file.lastCount - LorLib::kHeaderSize) / LorLib::kEntrySize);
    std::memcpy(frame.block.get(), head.data() + LorLib::kHeaderSize,
                std::size_t{frame.blockCount} * LorLib::kEntrySize);
  }
  if (place.record > frame.file.count) return false;
  if (place.record < frame.blockStart || place.record >= frame.blockStart + frame.blockCount) {
    if (!frame.block) frame.block = std::make_unique<LorLib::Entry[]>(kBlock);
    frame.blockStart = place.record;
    frame.blockCount = app_.db.ReadEntries(frame.file, place.record, frame.block.get(),
                                           std::min(kBlock, frame.file.count - place.record + 1));
    if (frame.blockCount == 0) return false;
  }
  entry = frame.block[place.record - frame.blockStart];
  return true;
}

bool Finder::WalkOrder(FoundPlace a, FoundPlace b) const {
  if (a.topic == b.topic) return a.record < b.record;
  // A place's way from the find's root: the record of each topic entered,
  // then its own. The walk examines a topic's entry, then what is below it,
  // then the entries after it: walk order is the order of these ways.
  auto way = [this](FoundPlace p, std::uint32_t* records) {
    const int length = topics_[p.topic].depth - rootDepth_;
    records[length] = p.record;
    int at = length;
    for (std::uint32_t t = p.topic; t != 0; t = topics_[t].parent)
      records[--at] = topics_[t].record;
    return length + 1;
  };
  std::uint32_t wayA[Lor19::kLevels + 1], wayB[Lor19::kLevels + 1];
  const int lengthA = way(a, wayA), lengthB = way(b, wayB);
  return std::lexicographical_compare(wayA, wayA + lengthA, wayB, wayB + lengthB);
}

bool Finder::Step(std::uint32_t records) {
  MemoInForce inForce(*this);
  std::uint32_t spent = 0;
  while (depth_ > 0 && spent < records) {
    Frame& frame = frames_[depth_ - 1];
    if (frame.next > frame.file.count) {
      Leave();
      continue;
    }
    if (frame.next < frame.blockStart || frame.next >= frame.blockStart + frame.blockCount) {
      const std::uint32_t want = std::min(kBlock, frame.file.count - frame.next + 1);
      if (!frame.block) frame.block = std::make_unique<LorLib::Entry[]>(kBlock);
      frame.blockStart = frame.next;
      frame.blockCount = app_.db.ReadEntries(frame.file, frame.next, frame.block.get(), want);
      // A file cut short since it was opened ends where the entries end.
      if (frame.blockCount == 0) frame.file.count = frame.next - 1;
      continue;
    }
    const LorLib::Entry& entry = frame.block[frame.next - frame.blockStart];
    const std::uint32_t record = frame.next++;
    ++spent;
    ++examined;
    if (frame.examine) Examine(entry, {frame.topic, record});
    if (names_.size() == kMaxFound && more_) {
      // Nothing met later can be kept any more.
      Stop();
      break;
    }
    if (entry.Type() == LorLib::kTopic && topics_[frame.topic].depth < Lor19::kMaxDepth) {
      Enter(entry, record);
      spent += kOpenCost;
    }
  }
  return Finished();
}

void Finder::Examine(const LorLib::Entry& entry, FoundPlace place) {
  const std::size_t total = names_.size() + descriptions_.size();
  if (pattern_.FoundIn(entry.name.View())) {
    if (names_.size() >= kMaxFound) {
      more_ = true;
      return;
    }
    names_.push_back(place);
    ++kept_;
    // A Name match goes before every Description match: the last of those
    // kept makes room.
    if (total + 1 > kMaxFound) {
      descriptions_.pop_back();
      more_ = true;
    }
  } else if (pattern_.FoundIn(entry.description.View())) {
    if (total >= kMaxFound) {
      more_ = true;
      return;
    }
    descriptions_.push_back(place);
    ++kept_;
  }
}

int Finder::Visit(const FileSys2::FileIdentity& id, int depth) {
  const auto [it, first] = visited_.try_emplace(id, depth);
  if (first) return 1;
  if (it->second <= depth) return -1;
  it->second = depth;
  return 0;
}

bool Finder::OnTheWay(const FileSys2::FileIdentity& id) const {
  for (const auto& level : pathIds_) {
    if (level && *level == id) return true;
  }
  for (int i = 0; i < depth_; ++i) {
    if (frames_[i].id && *frames_[i].id == id) return true;
  }
  return false;
}

void Finder::Enter(const LorLib::Entry& entry, std::uint32_t record) {
  const std::uint32_t parent = frames_[depth_ - 1].topic;
  FoundTopic topic;
  topic.parent = parent;
  topic.record = record;
  topic.depth = topics_[parent].depth + 1;
  topic.entry = entry;
  // The topic's database is named relative to the database that holds it.
  topic.database.Assign(LorLib::EntryFilePath(entry.file.View(), topics_[parent].database.View()));
  Frame& frame = frames_[depth_];
  app_.db.Open(frame.file, topic.database.View(), LorLib::OpenMode::kRead);
  // No file: nothing to find there. A database on the way down: a cycle.
  const std::optional<FileSys2::FileIdentity> id =
      frame.file.result == FileSys2::fileOk ? app_.fs.Identity(frame.file) : std::nullopt;
  // Met by another way before: walked again only from higher up.
  const int visit = !id || OnTheWay(*id) ? -1 : Visit(*id, topic.depth);
  if (visit < 0) {
    app_.fs.CloseFile(frame.file);
    return;
  }
  frame.topic = static_cast<std::uint32_t>(topics_.size());
  frame.next = 1;
  frame.id = id;
  frame.keptBefore = kept_;
  frame.examine = visit > 0;
  frame.blockCount = 0;
  topics_.push_back(topic);
  ++depth_;
}

void Finder::Leave() {
  Frame& frame = frames_[depth_ - 1];
  app_.fs.CloseFile(frame.file);
  // A topic with no result below it is not needed: the table keeps only the
  // topics that hold results and the walk's way down.
  if (depth_ > 1 && kept_ == frame.keptBefore && frame.topic + 1 == topics_.size()) {
    topics_.pop_back();
  }
  --depth_;
  // The walk came to its end: with nothing dropped, its results are all.
  if (depth_ == 0) complete_ = !more_;
}

FoundPlace Finder::Place(std::uint32_t n) const {
  return n <= names_.size() ? names_[n - 1] : descriptions_[n - 1 - names_.size()];
}

bool Finder::Read(FoundPlace place, LorLib::Entry& entry) {
  OpenTopic* open = nullptr;
  for (int i = 0; i < kOpenTopics; ++i) {
    if (open_[i].topic == place.topic && open_[i].file.IsOpen()) open = &open_[i];
  }
  if (!open) {
    open = &open_[nextOpen_];
    nextOpen_ = (nextOpen_ + 1) % kOpenTopics;
    app_.fs.CloseFile(open->file);
    open->topic = place.topic;
    app_.db.Open(open->file, topics_[place.topic].database.View(), LorLib::OpenMode::kRead);
  }
  entry = LorLib::Entry{};
  if (place.record > open->file.count) return false;
  app_.db.ReadEntry(open->file, place.record, entry);
  if (open->file.result != FileSys2::fileOk || open->file.lastCount != sizeof entry) {
    entry = LorLib::Entry{};
    return false;
  }
  return true;
}

std::string Finder::PathOf(FoundPlace place) const {
  std::vector<std::string_view> names;
  for (std::uint32_t t = place.topic; t != 0; t = topics_[t].parent) {
    names.push_back(topics_[t].entry.name.View());
  }
  for (int level = rootDepth_; level >= 1; --level) {
    names.push_back(app_.st.path.levels[level].topic.name.View());
  }
  if (names.empty()) return std::string(app_.st.path.levels[0].topic.name.View());
  std::string path;
  for (auto it = names.rbegin(); it != names.rend(); ++it) {
    if (!path.empty()) path += '\\';
    path += *it;
  }
  return path;
}

void Finder::LandOn(FoundPlace place) {
  std::vector<std::uint32_t> chain;  // from the topic below the root down to the place's
  for (std::uint32_t t = place.topic; t != 0; t = topics_[t].parent) chain.push_back(t);
  std::reverse(chain.begin(), chain.end());

  Lor19::TopicPath& path = app_.st.path;
  Lor19::TopicLevel& root = path.levels[rootDepth_];
  root.current.Set(chain.empty() ? place.record : topics_[chain.front()].record);
  for (std::size_t i = 0; i < chain.size(); ++i) {
    const FoundTopic& topic = topics_[chain[i]];
    Lor19::TopicLevel& level = path.levels[topic.depth];
    level.topic = topic.entry;
    level.databaseFileName = topic.database;
    level.SetPosition({i + 1 < chain.size() ? topics_[chain[i + 1]].record : place.record, 1});
  }
  path.depth = static_cast<std::uint16_t>(rootDepth_ + static_cast<int>(chain.size()));

  // Each level's window shows its bar, by the count its database holds now;
  // the root keeps its window when that shows the bar already.
  for (int d = rootDepth_; d <= path.depth; ++d) {
    Lor19::TopicLevel& level = path.levels[d];
    LorLib::DatabaseFile f;
    app_.db.Open(f, level.databaseFileName.View(), LorLib::OpenMode::kRead);
    app_.fs.CloseFile(f);
    level.first.Set(Showing(level.Position(), f.count, Layout(app_.con).rows).first);
  }
}

}  // namespace Browser
