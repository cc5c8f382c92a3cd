// What the find box keeps from one opening to the next: the text of the find
// that landed, its scope and the result that was opened, so that the box
// opened again on the entry it landed on shows the same results.
#pragma once

#include <cstdint>
#include <string>

namespace Lor19 {

struct FindMemory {
  bool landed = false;
  std::string text;          // the typed text (DOS text)
  std::string under;         // the key of the topic it found below, "" for all
  std::uint32_t result = 0;  // the result opened, 1-based
  // Where the landing put the browser: the depth and its current record.
  int depth = 0;
  std::uint32_t record = 0;
  // For a result found by its text: the typed word the viewer searches for.
  std::string word;
};

}  // namespace Lor19
