// PasFun: the fixed-capacity text type every module keeps its texts in, its
// primitive operations, and the word and case operations built on them.
//
// A Str<N> is a character array of capacity N. Its text is the characters
// before the first NUL, or all N characters when the array holds none; every
// operation that produces text cuts it at the receiver's capacity. The only
// blank is the space (32); letters are ASCII A-Z and a-z only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace PasFun {

inline constexpr char kBlank = ' ';

inline bool IsLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
inline char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
inline char LowerChar(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// -1, 0 or +1: bytes compared as unsigned values; a text that ends first is less.
int Compare(std::string_view a, std::string_view b);

// A pattern looked for in many texts ignoring ASCII case: upper-cased once
// here; each text is upper-cased once per search, into a buffer of its own,
// and searched as bytes. The empty pattern is in every text.
class FoldedText {
 public:
  explicit FoldedText(std::string_view pattern);
  bool FoundIn(std::string_view text) const;
  const std::string& Folded() const { return folded_; }

 private:
  std::string folded_;
};

// The text of a raw array of n bytes: up to the first NUL or the end.
inline std::string_view TextOf(const char* p, std::size_t n) {
  return {p, ::strnlen(p, n)};
}

template <std::size_t N>
struct Str {
  static_assert(N >= 1, "a text needs room for one character");
  static constexpr std::size_t capacity = N;

  char c[N] = {};

  Str() = default;
  Str(std::string_view s) { Assign(s); }  // NOLINT: texts convert like Pascal strings

  std::size_t Length() const { return ::strnlen(c, N); }
  bool Empty() const { return c[0] == '\0'; }
  std::string_view View() const { return {c, Length()}; }
  std::string ToString() const { return std::string(View()); }
  char& operator[](std::size_t i) { return c[i]; }
  char operator[](std::size_t i) const { return c[i]; }

  // dst := src, cut at the capacity; the rest of the array is NUL.
  void Assign(std::string_view src) {
    std::size_t n = src.size() < N ? src.size() : N;
    // A plain forward copy: src may be a later part of this same text, and GCC
    // misreads the bounds of memmove here when src views a larger array.
    for (std::size_t i = 0; i < n; ++i) c[i] = src[i];
    if (n < N) std::memset(c + n, 0, N - n);
  }

  // src behind the text, cut at the capacity; a full array stays as it is.
  void Append(std::string_view src) {
    std::size_t len = Length();
    std::size_t room = N - len;
    std::size_t n = src.size() < room ? src.size() : room;
    if (n == 0) return;
    std::memmove(c + len, src.data(), n);
    // The text ends here even when the array held old bytes behind its NUL.
    if (len + n < N) c[len + n] = '\0';
  }

  // sub before position pos; a pos beyond the text appends; the result is cut
  // at the capacity. An empty sub, or pos at or beyond the capacity, changes nothing.
  void Insert(std::string_view sub, std::size_t pos) {
    if (sub.empty() || pos >= N) return;
    std::size_t len = Length();
    if (pos > len) pos = len;
    std::string text(View());
    text.insert(pos, sub);
    Assign(text);
  }

  // Removes n characters at pos; when pos + n reaches beyond the text, the text ends at pos.
  void Delete(std::size_t pos, std::size_t n) {
    std::size_t len = Length();
    if (pos >= len) return;
    if (n >= len - pos) {
      std::memset(c + pos, 0, N - pos);
      return;
    }
    std::memmove(c + pos, c + pos + n, len - pos - n);
    std::memset(c + len - n, 0, N - (len - n));
  }

  // 0-based position of the first occurrence of sub (case-sensitive); N when none.
  std::size_t Position(std::string_view sub) const {
    std::size_t p = View().find(sub);
    return p == std::string_view::npos ? N : p;
  }

  friend bool operator==(const Str& a, const Str& b) { return a.View() == b.View(); }
  friend bool operator==(const Str& a, std::string_view b) { return a.View() == b; }
};

// Sets all N characters to NUL.
template <std::size_t N>
void ClearString(Str<N>& s) {
  std::memset(s.c, 0, N);
}

// Advances pos over blanks (SkipBlanks) or non-blanks (SkipNonBlanks) while pos < length.
void SkipBlanks(std::string_view s, std::size_t& pos);
void SkipNonBlanks(std::string_view s, std::size_t& pos);

// Number of blank-separated words in s.
unsigned CountWords(std::string_view s);
// The blank-separated words of s, as a DOS command tail splits them: at
// blanks, nothing quoted. The views point into s.
std::vector<std::string_view> SplitWords(std::string_view s);

// Converts s in place: the first character and every letter after a non-letter
// upper case, every letter after a letter lower case.
void TitleCase(char* s, std::size_t length);
template <std::size_t N>
void TitleCase(Str<N>& s) {
  TitleCase(s.c, s.Length());
}

// Upper-cases a..z in place (the only case change the program makes to commands and options).
void UpperCase(char* s, std::size_t length);
template <std::size_t N>
void UpperCase(Str<N>& s) {
  UpperCase(s.c, s.Length());
}

// Copies the first word of src into word (cut at word's capacity) and removes from
// src everything before its second word. With no word, both end up empty.
void TakeFirstWord(char* src, std::size_t srcCapacity, char* word, std::size_t wordCapacity);
template <std::size_t N, std::size_t M>
void TakeFirstWord(Str<N>& src, Str<M>& word) {
  TakeFirstWord(src.c, N, word.c, M);
}

inline std::uint16_t BitAnd(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::uint16_t>(a & b);
}

// Unsigned little-endian numbers as they stand in files and in the history
// layout; byte arrays keep the records free of padding on every host.
struct LeU16 {
  unsigned char b[2] = {};
  std::uint16_t Get() const { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }
  void Set(std::uint16_t v) {
    b[0] = static_cast<unsigned char>(v & 0xFF);
    b[1] = static_cast<unsigned char>(v >> 8);
  }
};
struct LeU32 {
  unsigned char b[4] = {};
  std::uint32_t Get() const {
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  void Set(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFF);
  }
};
static_assert(sizeof(LeU16) == 2 && sizeof(LeU32) == 4);

}  // namespace PasFun
