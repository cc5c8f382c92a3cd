#include "browser/find.h"

#include <algorithm>

#include "browser/list_view.h"
#include "db/pasfun.h"
#include "entries/open_entry.h"
#include "entries/search.h"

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
  FileSys2::FileRec file;
  std::uint32_t count = 0;
  std::uint32_t next = 1;  // the next record to examine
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
  FileSys2::FileRec file;
  std::uint32_t count = 0;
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
  memo_.reset();
  while (depth_ > 0) {
    app_.fs.CloseFile(frames_[depth_ - 1].file);
    --depth_;
  }
}

void Finder::Start(std::string_view text) {
  if (complete_ && Finished() && PasFun::FoldedText(text_).FoundIn(text)) {
    Narrow(text);
    return;
  }
  complete_ = false;
  Stop();
  memo_.reset();
  memo_.emplace(app_.host);
  for (int i = 0; i < kOpenTopics; ++i) {
    app_.fs.CloseFile(open_[i].file);
    open_[i].topic = kNoTopic;
  }
  text_ = std::string(text);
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
  app_.db.OpenDatabase(frame.file, root.databaseFileName.View(), false, false);
  if (frame.file.result != FileSys2::fileOk) {
    app_.fs.CloseFile(frame.file);
    memo_.reset();
    return;
  }
  frame.topic = 0;
  frame.count = app_.db.entryCount;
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
  const PasFun::FoldedText pattern(text_);
  Dos::PathMemo memo(app_.host);
  std::vector<FoundPlace> names, descriptions, byDescription;
  LorLib::Entry entry;
  for (const FoundPlace& place : names_) {
    if (!ReadForNarrowing(place, entry)) continue;
    if (pattern.FoundIn(entry.name.View())) {
      names.push_back(place);
    } else if (pattern.FoundIn(entry.description.View())) {
      byDescription.push_back(place);
    }
  }
  for (const FoundPlace& place : descriptions_) {
    if (ReadForNarrowing(place, entry) && pattern.FoundIn(entry.description.View())) {
      descriptions.push_back(place);
    }
  }
  for (int i = 0; i < Lor19::kLevels; ++i) app_.fs.CloseFile(frames_[i].file);
  // A Name match of the old text that holds the new one in its Description
  // alone joins the Description matches in its place in the walk.
  std::vector<FoundPlace> merged(descriptions.size() + byDescription.size());
  std::merge(descriptions.begin(), descriptions.end(), byDescription.begin(), byDescription.end(),
             merged.begin(), [this](FoundPlace a, FoundPlace b) { return WalkOrder(a, b); });
  names_ = std::move(names);
  descriptions_ = std::move(merged);
  kept_ = names_.size() + descriptions_.size();
}

bool Finder::ReadForNarrowing(FoundPlace place, LorLib::Entry& entry) {
  const FoundTopic& topic = topics_[place.topic];
  Frame& frame = frames_[topic.depth - rootDepth_];
  if (frame.topic != place.topic || !frame.file.IsOpen()) {
    app_.fs.CloseFile(frame.file);
    frame.topic = place.topic;
    app_.db.OpenDatabase(frame.file, topic.database.View(), false, false);
    frame.count = frame.file.result == FileSys2::fileOk ? app_.db.entryCount : 0;
    frame.blockCount = 0;
  }
  if (place.record > frame.count) return false;
  if (place.record < frame.blockStart || place.record >= frame.blockStart + frame.blockCount) {
    if (!frame.block) frame.block = std::make_unique<LorLib::Entry[]>(kBlock);
    frame.blockStart = place.record;
    frame.blockCount = app_.db.ReadEntries(frame.file, place.record, frame.block.get(),
                                           std::min(kBlock, frame.count - place.record + 1));
    if (frame.blockCount == 0) return false;
  }
  entry = frame.block[place.record - frame.blockStart];
  return true;
}

bool Finder::WalkOrder(FoundPlace a, FoundPlace b) const {
  // A place's way from the find's root: the record of each topic entered,
  // then its own. The walk examines a topic's entry, then what is below it,
  // then the entries after it: walk order is the order of these ways.
  auto way = [this](FoundPlace p) {
    std::vector<std::uint32_t> records{p.record};
    for (std::uint32_t t = p.topic; t != 0; t = topics_[t].parent) {
      records.push_back(topics_[t].record);
    }
    std::reverse(records.begin(), records.end());
    return records;
  };
  return way(a) < way(b);
}

bool Finder::Step(std::uint32_t records) {
  std::uint32_t spent = 0;
  while (depth_ > 0 && spent < records) {
    Frame& frame = frames_[depth_ - 1];
    if (frame.next > frame.count) {
      Leave();
      continue;
    }
    if (frame.next < frame.blockStart || frame.next >= frame.blockStart + frame.blockCount) {
      const std::uint32_t want = std::min(kBlock, frame.count - frame.next + 1);
      if (!frame.block) frame.block = std::make_unique<LorLib::Entry[]>(kBlock);
      frame.blockStart = frame.next;
      frame.blockCount = app_.db.ReadEntries(frame.file, frame.next, frame.block.get(), want);
      // A file cut short since it was opened ends where the entries end.
      if (frame.blockCount == 0) frame.count = frame.next - 1;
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
  if (Entries::ContainsText(text_, entry.name.View())) {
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
  } else if (Entries::ContainsText(text_, entry.description.View())) {
    if (total >= kMaxFound) {
      more_ = true;
      return;
    }
    descriptions_.push_back(place);
    ++kept_;
  }
}

int Finder::Visit(const FileSys2::FileIdentity& id, int depth) {
  const auto [it, first] = visited_.try_emplace({id.device, id.inode}, depth);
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
  app_.db.OpenDatabase(frame.file, topic.database.View(), false, false);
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
  frame.count = app_.db.entryCount;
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
  if (depth_ == 0) {
    complete_ = !more_;
    memo_.reset();
  }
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
    app_.db.OpenDatabase(open->file, topics_[place.topic].database.View(), false, false);
    open->count = open->file.result == FileSys2::fileOk ? app_.db.entryCount : 0;
  }
  entry = LorLib::Entry{};
  if (place.record > open->count) return false;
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
    FileSys2::FileRec f;
    app_.db.OpenDatabase(f, level.databaseFileName.View(), false, false);
    const std::uint32_t count = f.result == FileSys2::fileOk ? app_.db.entryCount : 0;
    app_.fs.CloseFile(f);
    level.first.Set(Showing(level.Position(), count).first);
  }
}

}  // namespace Browser
