// The words of the command line as the option loop runs them, over the three
// fields of the program state that the history file keeps: the line of words
// not yet taken, the count of words still to run and the saved line that a
// hand-off writes for the resumed start to replay. These are the only writers
// of the count outside the history file's own code.
//
// The count is the words still to run, the option under way included until it
// is done: an option's word and its string's are counted off one by one, and
// a count below the words of the line (a history file may hold one) stops the
// loop with words left over. The cursor holds no state of its own: any number
// of them over one program state agree.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/state.h"

namespace Entries {

class ArgumentCursor {
 public:
  explicit ArgumentCursor(Lor19::ProgramState& st) : st_(st) {}

  // A start from the command line: every word of it runs.
  void Start(const Lor19::Text128& line);
  // A start resumed from a history file: its saved line and count, a count
  // above the words the line holds cut to them (it would send empty words
  // through the option loop as searches).
  void Resume(const Lor19::Text128& line, std::uint16_t count);
  // Options and search strings are compared in upper case; the saved line
  // keeps the words as given until the first option is done.
  void UpperCase();

  // No word is left to run.
  bool Done() const { return st_.argumentCount == 0; }
  // The option under way is the last word to run.
  bool AtLast() const { return st_.argumentCount == 1; }

  // Takes the next word off the line (empty when none is left): the option
  // loop's next option, or the string of the option under way.
  void TakeWord(Lor19::Text128& word);
  // The string of the option under way is settled (given or typed): its word
  // is counted off.
  void CountOffString();
  // The option under way is done: its word is counted off, and what is left of
  // the line is what a hand-off saves from now on.
  void EndOption();
  // No word after the option under way runs (a topic search browses the topic
  // it found): the line goes and the count is 0, so a hand-off from here
  // resumes in the browser.
  void EndAfterThis();
  // The user typed the option's string: the option and that string, as one
  // word whatever its blanks, are the only words left to count off, and what
  // a hand-off saves, so the resumed start does not ask again. The words after
  // them are dropped.
  void SaveTyped(std::string_view optionWord, const Lor19::Text128& string);

 private:
  Lor19::ProgramState& st_;
};

}  // namespace Entries
