// The argument-word cursor: the words the option loop takes, the count it
// runs down, what a hand-off would save and replay at each point, from a
// fresh command line and from a history file's line and count.
#include "entries/argument_cursor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entries/history.h"

namespace {

constexpr int kFresh = -1;  // a start from the command line, no history file

struct Row {
  const char* what;
  const char* line;
  int restored;  // the history file's count, or kFresh
  // u upper-case, w take a word (an option, then its string), s count off the
  // string, e end the option, x end after this one, t save "read me" typed
  // for -S
  const char* steps;
  std::vector<std::string> taken;
  const char* lineLeft;
  std::uint16_t count;
  const char* saved;
  std::uint16_t historyCount;  // what a hand-off here writes
};

TEST(ArgumentCursor, RunsTheWordsAndSavesWhatAResumeReplays) {
  const Row rows[] = {
      {"a search under way: the option and its string taken",
       "-F LS -I",
       kFresh,
       "wws",
       {"-F", "LS"},
       "-I",
       2,
       "-F LS -I",
       3},
      {"the search done: the rest is saved",
       "-F LS -I",
       kFresh,
       "wwse",
       {"-F", "LS"},
       "-I",
       1,
       "-I",
       1},
      {"the last word under way", "-F LS -I", kFresh, "wwsew", {"-F", "LS", "-I"}, "", 1, "-I", 1},
      {"every word run", "-F LS -I", kFresh, "wwsewe", {"-F", "LS", "-I"}, "", 0, "", 0},
      {"a bare name counts one word", "A B", kFresh, "we", {"A"}, "B", 1, "B", 1},
      {"upper case for the loop, the saved line as given",
       "-f ls",
       kFresh,
       "uwws",
       {"-F", "LS"},
       "",
       1,
       "-f ls",
       2},
      {"an option alone: its string is empty", "-S", kFresh, "ww", {"-S", ""}, "", 1, "-S", 1},
      {"a typed string stands in for the missing word",
       "-S",
       kFresh,
       "wwt",
       {"-S", ""},
       "",
       2,
       "-S read\x7Fme",
       2},
      {"a typed string counted off: the search runs as the last",
       "-S",
       kFresh,
       "wwts",
       {"-S", ""},
       "",
       1,
       "-S read\x7Fme",
       2},
      {"a typed string's search done: nothing left",
       "-S",
       kFresh,
       "wwtse",
       {"-S", ""},
       "",
       0,
       "",
       0},
      {"a topic found: no word after it runs",
       "-T TOOLS LS",
       kFresh,
       "wwsx",
       {"-T", "TOOLS"},
       "",
       0,
       "-T TOOLS LS",
       0},
      {"a topic found: the loop ends",
       "-T TOOLS LS",
       kFresh,
       "wwsxe",
       {"-T", "TOOLS"},
       "",
       0,
       "",
       0},
      {"resumed: the saved line replayed",
       "-S LS -I",
       3,
       "wws",
       {"-S", "LS"},
       "-I",
       2,
       "-S LS -I",
       3},
      {"resumed with a count above the words: cut to them",
       "-S LS",
       9,
       "",
       {},
       "-S LS",
       2,
       "-S LS",
       2},
      {"resumed with a count below the words: the rest is not run",
       "-S LS -I",
       1,
       "wwse",
       {"-S", "LS"},
       "-I",
       0,
       "-I",
       0},
      {"resumed in a browser run: no word runs", "-T DOCS", 0, "", {}, "-T DOCS", 0, "-T DOCS", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Lor19::ProgramState st;
    Entries::ArgumentCursor arguments(st);
    if (row.restored == kFresh) {
      arguments.Start(Lor19::Text128(row.line));
    } else {
      arguments.Resume(Lor19::Text128(row.line), static_cast<std::uint16_t>(row.restored));
    }
    std::vector<std::string> taken;
    for (const char* step = row.steps; *step; ++step) {
      switch (*step) {
        case 'u':
          arguments.UpperCase();
          break;
        case 'w': {
          Lor19::Text128 word;
          arguments.TakeWord(word);
          taken.push_back(word.ToString());
          break;
        }
        case 's':
          arguments.CountOffString();
          break;
        case 'e':
          arguments.EndOption();
          break;
        case 'x':
          arguments.EndAfterThis();
          break;
        case 't':
          arguments.SaveTyped("-S", Lor19::Text128("read me"));
          break;
        default:
          FAIL() << "no step " << *step;
      }
    }
    EXPECT_EQ(taken, row.taken);
    EXPECT_EQ(st.argumentLine.View(), row.lineLeft);
    EXPECT_EQ(st.argumentCount, row.count);
    EXPECT_EQ(arguments.Done(), row.count == 0);
    EXPECT_EQ(arguments.AtLast(), row.count == 1);
    EXPECT_EQ(st.savedArgumentLine.View(), row.saved);
    EXPECT_EQ(Entries::HistoryArgumentCount(st), row.historyCount);
  }
}

}  // namespace
