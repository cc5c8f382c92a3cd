/*
 * Byte-level text work: ordering, searching without regard to case, splitting at spaces and
 * changing case. The word functions share one scheme: a position is moved over blanks, then over
 * non-blanks, and the span between the two stops is a word. Case changes keep the length, so they
 * work in place.
 */
#include "db/pasfun.h"

namespace PasFun {

int Compare(std::string_view a, std::string_view b) {
  std::size_t n = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Plain char may be signed, and bytes from 128 up would then sort before the ASCII letters.
    auto x = static_cast<unsigned char>(a[i]);
    auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

FoldedText::FoldedText(std::string_view pattern) : folded_(pattern) {
  UpperCase(folded_.data(), folded_.size());
}

bool FoldedText::FoundIn(std::string_view text) const {
  if (folded_.size() > text.size()) return false;
  if (folded_.empty()) return true;
  // The texts searched are the fields of entries (at most 64 characters): a
  // buffer on the stack holds them; a longer text is folded into a string.
  char buffer[256];
  std::string longer;
  char* folded = buffer;
  // Exactly 256 characters still fit: the view searched below carries its length and needs no NUL.
  if (text.size() > sizeof buffer) {
    longer.resize(text.size());
    folded = longer.data();
  }
  for (std::size_t i = 0; i < text.size(); ++i) folded[i] = UpperChar(text[i]);
  return std::string_view(folded, text.size()).find(folded_) != std::string_view::npos;
}

void SkipBlanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && s[pos] == kBlank) ++pos;
}

void SkipNonBlanks(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && s[pos] != kBlank) ++pos;
}

unsigned CountWords(std::string_view s) {
  unsigned count = 0;
  std::size_t pos = 0;
  if (s.empty()) return 0;
  for (;;) {
    SkipBlanks(s, pos);
    std::size_t p = pos;
    SkipNonBlanks(s, pos);
    if (pos != p) ++count;
    if (pos == p) break;
  }
  return count;
}

std::vector<std::string_view> SplitWords(std::string_view s) {
  std::vector<std::string_view> words;
  std::size_t pos = 0;
  while (pos < s.size()) {
    SkipBlanks(s, pos);
    const std::size_t start = pos;
    SkipNonBlanks(s, pos);
    if (pos > start) words.push_back(s.substr(start, pos - start));
  }
  return words;
}

void TitleCase(char* s, std::size_t length) {
  if (length == 0) return;
  s[0] = UpperChar(s[0]);
  for (std::size_t i = 1; i < length; ++i) {
    // Looking at the already converted neighbour is fine, since a case change keeps a letter a
    // letter: "o'neil 2nd" becomes "O'Neil 2Nd".
    s[i] = IsLetter(static_cast<unsigned char>(s[i - 1])) ? LowerChar(s[i]) : UpperChar(s[i]);
  }
}

void UpperCase(char* s, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) s[i] = UpperChar(s[i]);
}

void TakeFirstWord(char* src, std::size_t srcCapacity, char* word, std::size_t wordCapacity) {
  std::memset(word, 0, wordCapacity);
  std::string_view text = TextOf(src, srcCapacity);
  std::size_t pos = 0;
  SkipBlanks(text, pos);
  std::size_t start = pos;
  SkipNonBlanks(text, pos);
  std::size_t end = pos;
  if (start == end) {
    std::memset(src, 0, srcCapacity);
    return;
  }
  std::size_t n = end - start;
  // A cut word fills the array without a NUL, and its remaining characters are dropped, as pos is
  // already behind the whole word.
  if (n > wordCapacity) n = wordCapacity;
  std::memcpy(word, src + start, n);
  SkipBlanks(text, pos);
  std::size_t len = text.size();
  // With "man ls", pos is 4 and len 6: two bytes move to the front and the rest of the array is
  // cleared.
  std::memmove(src, src + pos, len - pos);
  std::memset(src + (len - pos), 0, srcCapacity - (len - pos));
}

}  // namespace PasFun
