// Search and lookup: the command-line searches over the whole topic tree.
#pragma once

#include <iterator>
#include <string_view>

#include "core/app.h"

namespace Entries {

enum SearchMode : int {
  kByKeyword = 0,      // -F: Name contains the string, listing lines
  kByDescription = 1,  // -K: Description contains the string, listing lines
  kView = 2,           // -S or a bare name: Name equals, open for viewing
  kEdit = 3,           // -E: Name equals, open for editing
  kTopic = 4,          // -T: topic Name equals, browse there
};

// Per search mode, in mode order: the option word that runs it and the title
// its dialog shows.
struct SearchModeTexts {
  std::string_view optionWord;
  std::string_view dialogTitle;
};
inline constexpr SearchModeTexts kSearchModeTexts[] = {
    {"-F", "Search By Keyword"},        {"-K", "Search By Description"},
    {"-S", "Search For Entry To View"}, {"-E", "Search For Entry To Edit"},
    {"-T", "Search For Topic"},
};
static_assert(std::size(kSearchModeTexts) == kTopic + 1);

// Shows the search dialog when the string holds no word; returns only with a
// string that holds one, else ends the program ("No Search String Given", 1).
void AskSearchString(Lor19::App& app, int mode, Lor19::Text128& string);
// What a search leaves to its caller: nothing more, or a browser run at the
// topic a -T search found (the topic path leads there; the caller ends the
// words, as none after a -T match runs).
enum class SearchResult { kDone, kBrowseTopic };
SearchResult SearchEntries(Lor19::App& app, int mode, const Lor19::Text128& string);

// The found flag (ProgramState::found): whether the search under way has
// anything to show for itself, an entry listed or opened or a command run. A
// search that ends without it says that nothing matched, and clears it for the
// next. A resumed start counts as found (the search it resumes opened an entry
// before the hand-off); a browser run of its own clears what its commands set,
// as they belong to no search. These two are the flag's only writers.
void CountAsFound(Lor19::ProgramState& st);
void ForgetFound(Lor19::ProgramState& st);

bool ContainsText(std::string_view pattern, std::string_view text);
bool SameName(std::string_view a, std::string_view b);

}  // namespace Entries
