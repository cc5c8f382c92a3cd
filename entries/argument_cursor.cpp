/*
 * Keeps the line, the count and the saved line of one program state in step: taking a word
 * shortens only the line, and the count drops separately once a string is settled or an option
 * ends.
 */
#include "entries/argument_cursor.h"

#include <string>

#include "db/dos.h"
#include "db/pasfun.h"

namespace Entries {

namespace {

std::uint16_t WordsOf(const Lor19::Text128& line) {
  return static_cast<std::uint16_t>(PasFun::CountWords(line.View()));
}

}  // namespace

void ArgumentCursor::Start(const Lor19::Text128& line) {
  st_.argumentLine = line;
  st_.argumentCount = WordsOf(line);
  st_.savedArgumentLine = line;
}

void ArgumentCursor::Resume(const Lor19::Text128& line, std::uint16_t count) {
  st_.argumentLine = line;
  const std::uint16_t words = WordsOf(line);
  // A count of 5 on a three-word line becomes 3; a count of 1 stays 1, and two words never run.
  st_.argumentCount = count > words ? words : count;
  st_.savedArgumentLine = line;
}

void ArgumentCursor::UpperCase() {
  PasFun::UpperCase(st_.argumentLine);
}

void ArgumentCursor::TakeWord(Lor19::Text128& word) {
  PasFun::TakeFirstWord(st_.argumentLine, word);
}

void ArgumentCursor::CountOffString() {
  // The count is unsigned: one less than 0 would wrap to 65535.
  if (st_.argumentCount > 0) --st_.argumentCount;
}

void ArgumentCursor::EndOption() {
  // After EndAfterThis the count is 0 already.
  if (st_.argumentCount > 0) --st_.argumentCount;
  // Not saved before this, so a hand-off in mid-option still replays that option with its string.
  st_.savedArgumentLine = st_.argumentLine;
}

void ArgumentCursor::EndAfterThis() {
  PasFun::ClearString(st_.argumentLine);
  st_.argumentCount = 0;
}

void ArgumentCursor::SaveTyped(std::string_view optionWord, const Lor19::Text128& string) {
  PasFun::ClearString(st_.argumentLine);
  // CountOffString makes it 1, then EndOption 0, saving the line emptied above.
  st_.argumentCount = 2;  // the option and its string
  st_.savedArgumentLine.Assign(std::string(optionWord) + " " + Dos::ArgumentWord(string.View()));
}

}  // namespace Entries
