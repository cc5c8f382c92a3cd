// The text type and the word and case operations: every row names its input.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "db/pasfun.h"

namespace {

using PasFun::Str;

// All N bytes of an array, NULs included, so a test sees what lies behind the text.
template <std::size_t N>
std::string Bytes(const Str<N>& s) {
  return std::string(s.c, N);
}

template <std::size_t N>
Str<N> FromBytes(std::string_view bytes) {
  Str<N> s;
  std::memcpy(s.c, bytes.data(), bytes.size() < N ? bytes.size() : N);
  return s;
}

std::string Printable(std::string_view s) {
  std::string out;
  for (char ch : s) out += ch == '\0' ? std::string("\\0") : std::string(1, ch);
  return out;
}

TEST(TakeFirstWord, SplitsOffTheFirstWordCutAtTheWordsCapacity) {
  struct Row {
    std::string src;
    std::string word;  // all four bytes of a 4-character word buffer
    std::string rest;
  };
  const Row rows[] = {
      {"  ls   -l x", std::string("ls\0\0", 4), "-l x"},
      {"   ", std::string(4, '\0'), ""},
      {"", std::string(4, '\0'), ""},
      {"abc", std::string("abc\0", 4), ""},
      // a word of exactly the capacity fills the buffer with no NUL
      {"abcd efg", "abcd", "efg"},
      // a longer word is cut, and all of it leaves src
      {"abcdefgh  hi j", "abcd", "hi j"},
      // one shorter than the capacity is followed by NUL although a blank follows
      {"abc def", std::string("abc\0", 4), "def"},
      // tabs are not blanks
      {"a\tb c", std::string("a\tb\0", 4), "c"},
  };
  for (const Row& r : rows) {
    Str<128> src(r.src);
    Str<4> word("zzzz");
    PasFun::TakeFirstWord(src, word);
    EXPECT_EQ(Printable(Bytes(word)), Printable(r.word)) << "src '" << r.src << "'";
    EXPECT_EQ(src.View(), r.rest) << "src '" << r.src << "'";
  }
}

TEST(TakeFirstWord, WorksOnAFullSourceArrayAndLeavesItNulPadded) {
  Str<5> src("ab cd");  // full: no NUL anywhere
  Str<8> word;
  PasFun::TakeFirstWord(src, word);
  EXPECT_EQ(word.View(), "ab");
  EXPECT_EQ(Printable(Bytes(src)), Printable(std::string("cd\0\0\0", 5)));
}

TEST(CountWords, CountsRunsOfNonBlanks) {
  struct Row {
    std::string s;
    unsigned count;
  };
  const Row rows[] = {
      {"", 0}, {"    ", 0}, {" a  b ", 2}, {"a", 1}, {"a\tb", 1}, {"-s ls -f x", 4},
  };
  for (const Row& r : rows) EXPECT_EQ(PasFun::CountWords(r.s), r.count) << "'" << r.s << "'";
}

TEST(TitleCase, UpperAfterNonLettersLowerAfterLetters) {
  struct Row {
    std::string in, out;
  };
  const Row rows[] = {
      {"hello world", "Hello World"},
      {"MS-DOS", "Ms-Dos"},
      {"x11r6", "X11R6"},
      {"ab.cd", "Ab.Cd"},
      {"a", "A"},
      {"", ""},
      {"1abc", "1Abc"},
      {"HELLO", "Hello"},
      // codes above 127 are not letters
      {"caf\xE9s", "Caf\xE9S"},
  };
  for (const Row& r : rows) {
    Str<41> s(r.in);
    PasFun::TitleCase(s);
    EXPECT_EQ(s.View(), r.out) << "'" << r.in << "'";
  }
}

TEST(TitleCase, StaysInsideAFullArray) {
  struct Holder {
    Str<5> s;
    char after[3] = {'x', 'y', 'z'};
  } h;
  h.s.Assign("abcde");
  PasFun::TitleCase(h.s);
  EXPECT_EQ(h.s.View(), "Abcde");
  EXPECT_EQ(std::string(h.after, 3), "xyz");
}

TEST(LowerChar, OnlyAsciiCapitals) {
  const std::pair<char, char> rows[] = {{'A', 'a'}, {'Z', 'z'},       {'a', 'a'},      {'[', '['},
                                        {'@', '@'}, {'\xC4', '\xC4'}, {'\x80', '\x80'}};
  for (auto [in, out] : rows) {
    EXPECT_EQ(PasFun::LowerChar(in), out)
        << "code " << static_cast<int>(static_cast<unsigned char>(in));
  }
}

TEST(Compare, UnsignedBytesAndShorterFirst) {
  struct Row {
    std::string a, b;
    int result;
  };
  const Row rows[] = {
      {"a", "b", -1}, {"b", "a", 1},    {"ab", "abc", -1}, {"abc", "abc", 0},
      {"", "", 0},    {"\x80", "a", 1}, {"B", "a", -1},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(PasFun::Compare(r.a, r.b), r.result) << "'" << r.a << "' vs '" << r.b << "'";
  }
}

// The cutting rules of assign, append, insert and delete on a 6-character array;
// the whole array is compared, so a missing or stray NUL shows.
TEST(StrPrimitives, CutAtTheCapacityOfTheReceiver) {
  enum Op { kAssign, kAppend, kInsert, kDelete };
  struct Row {
    const char* what;
    std::string before;  // raw bytes of the array
    Op op;
    std::string arg;
    std::size_t pos, n;
    std::string after;  // raw bytes of the array
  };
  const std::string z(6, '\0');
  const Row rows[] = {
      {"assign short", "xxxxxx", kAssign, "abc", 0, 0, std::string("abc\0\0\0", 6)},
      {"assign long", z, kAssign, "abcdefgh", 0, 0, "abcdef"},
      {"assign empty", "xxxxxx", kAssign, "", 0, 0, z},
      {"append fits", std::string("abc\0\0\0", 6), kAppend, "de", 0, 0, std::string("abcde\0", 6)},
      {"append cut", std::string("abc\0\0\0", 6), kAppend, "defgh", 0, 0, "abcdef"},
      {"append to full", "abcdef", kAppend, "x", 0, 0, "abcdef"},
      // old bytes behind the NUL (a record read from disk) must not join the text
      {"append over old bytes", std::string("ab\0XYZ", 6), kAppend, "c", 0, 0,
       std::string("abc\0YZ", 6)},
      {"insert middle", std::string("abc\0\0\0", 6), kInsert, "XY", 1, 0,
       std::string("aXYbc\0", 6)},
      {"insert cut", std::string("abcde\0", 6), kInsert, "XYZ", 0, 0, "XYZabc"},
      {"insert beyond text appends", std::string("abc\0\0\0", 6), kInsert, "XY", 5, 0,
       std::string("abcXY\0", 6)},
      {"insert at capacity", std::string("abc\0\0\0", 6), kInsert, "XY", 6, 0,
       std::string("abc\0\0\0", 6)},
      {"insert empty", std::string("abc\0\0\0", 6), kInsert, "", 1, 0, std::string("abc\0\0\0", 6)},
      {"delete middle", "abcdef", kDelete, "", 1, 2, std::string("adef\0\0", 6)},
      {"delete past end", std::string("abc\0\0\0", 6), kDelete, "", 1, 10,
       std::string("a\0\0\0\0\0", 6)},
      {"delete all", std::string("abc\0\0\0", 6), kDelete, "", 0, 3, z},
      {"delete beyond text", std::string("abc\0\0\0", 6), kDelete, "", 5, 1,
       std::string("abc\0\0\0", 6)},
  };
  for (const Row& r : rows) {
    Str<6> s = FromBytes<6>(r.before);
    switch (r.op) {
      case kAssign:
        s.Assign(r.arg);
        break;
      case kAppend:
        s.Append(r.arg);
        break;
      case kInsert:
        s.Insert(r.arg, r.pos);
        break;
      case kDelete:
        s.Delete(r.pos, r.n);
        break;
    }
    EXPECT_EQ(Printable(Bytes(s)), Printable(r.after))
        << r.what << ": '" << Printable(r.before) << "' with '" << r.arg << "'";
  }
}

// A default string_view has no data pointer; copying "nothing" from it must
// not hand that null pointer to memmove (the sanitizer build ended lor19 -? there).
TEST(StrPrimitives, NullEmptyViewCopiesNothing) {
  Str<4> s("ab");
  s.Append(std::string_view());
  EXPECT_EQ(s.View(), "ab");
  s.Insert(std::string_view(), 0);
  EXPECT_EQ(s.View(), "ab");
  s.Assign(std::string_view());
  EXPECT_EQ(Bytes(s), std::string(4, '\0'));
}

TEST(StrPrimitives, PositionIsCaseSensitiveAndCapacityWhenAbsent) {
  struct Row {
    std::string s, sub;
    std::size_t pos;
  };
  const Row rows[] = {{"abcabc", "ca", 2},
                      {"abcabc", "a", 0},
                      {"abcabc", "x", 6},
                      {"abcabc", "B", 6},
                      {"abc", "abcd", 6}};
  for (const Row& r : rows) {
    Str<6> s(r.s);
    EXPECT_EQ(s.Position(r.sub), r.pos) << "'" << r.sub << "' in '" << r.s << "'";
  }
}

}  // namespace
