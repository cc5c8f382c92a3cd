// The history file: what a hand-off leaves in TEMP for the next start to
// resume from (the topic path, the argument line still to run and whether
// changes are allowed). The hand-off writes it; the settings read it back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/state.h"
#include "db/pasfun.h"

namespace Lor19 {
struct App;
}

namespace Entries {

// The file's name in TEMP. The caller (lor) looks for it under the same name.
inline constexpr std::string_view kHistoryFileName = "lor.hst";

// The file as written: 2714 bytes, no header, numbers little-endian.
struct HistoryRecord {
  PasFun::LeU16 depth;  // index of the level on screen, 0..9
  Lor19::TopicLevel levels[Lor19::kLevels];
  Lor19::Text128 argumentLine;   // the saved argument line
  PasFun::LeU16 argumentCount;   // HistoryArgumentCount
  PasFun::LeU16 changesAllowed;  // 1 when changes are allowed
};
static_assert(sizeof(HistoryRecord) == 2714, "the history file is 2714 bytes");
static_assert(offsetof(HistoryRecord, depth) == 0 && offsetof(HistoryRecord, levels) == 2);
static_assert(offsetof(HistoryRecord, argumentLine) == 2582);
static_assert(offsetof(HistoryRecord, argumentCount) == 2710);
static_assert(offsetof(HistoryRecord, changesAllowed) == 2712);

// The history file in TEMP, as the program names it. There is no check for a
// separator already ending TEMP.
std::string HistoryFileName(const Lor19::ProgramState& st);

// The argument count written into the history file: 0 when no word is left
// (the resume goes straight into a browser run), else the number of words of
// the saved argument line, which the resumed start replays from its first word.
std::uint16_t HistoryArgumentCount(const Lor19::ProgramState& st);

// The record a hand-off writes for the program state as it stands.
HistoryRecord HistoryOf(const Lor19::ProgramState& st);

// Writes the whole history file; false when any step failed. Like the batch
// file it is written under a fresh private name and renamed over the old one:
// in a shared TEMP a link, a FIFO or another user's file standing at the name
// (which a failed delete would leave there) is replaced, never written through.
bool WriteHistoryFile(Lor19::App& app, std::string_view name, const HistoryRecord& h);

// Reads the history file raw, field by field, one ReadBlock each. True when a
// whole, usable record was read.
//
// The history decides what runs next, so only a regular file of this user
// that no one else may write is taken (TEMP may be a directory that other
// users share, as /tmp is): a file planted there by someone else, a link or a
// FIFO is named in one line on standard error and the start goes on fresh.
//
// A file cut short (a hand-off stopped while writing it) or holding a depth
// above 9 is not a history file this program wrote: restoring part of it would
// mix saved words with typed ones, and a depth above 9 would point outside the
// topic path. Such a file is ignored as if it were not there, and the start
// goes on fresh from the command line. The current and first records of the
// levels are taken as they stand; the browser loop checks them against the
// count of each database it opens.
bool ReadHistoryFile(Lor19::App& app, std::string_view name, HistoryRecord& h);

}  // namespace Entries
