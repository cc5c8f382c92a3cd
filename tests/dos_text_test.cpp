// Text crossing between the program (code page 437) and the host (the
// locale's character set): the conversions both ways, the locale's character
// set, and what the host's output writers make of DOS text.
#include "db/dos_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "db/dos.h"
#include "tests/support/temp_dir.h"

namespace {

using Dos::Charset;

std::string Name(Charset c) {
  return c == Charset::kUtf8 ? "UTF-8" : "ASCII";
}

TEST(HostText, CodePage437GoesOutAsItsGlyphsNeverAsControlCodes) {
  struct Row {
    std::string dos;
    Charset charset;
    std::string host;
  };
  const Row rows[] = {
      {"Caf\x82", Charset::kUtf8, "Café"},
      {"\xc9\xcd\xbb \xb0\xb1\xb2 \xe0\xe1", Charset::kUtf8, "╔═╗ ░▒▓ αß"},
      // a terminal title and a screen clear, written as harmless glyphs
      {"\x1b]0;PWNED\x07\x1b[2J", Charset::kUtf8, "←]0;PWNED•←[2J"},
      {"\x01\x09\x0a\x0d\x1f\x7f", Charset::kUtf8, "☺○◙♪▼⌂"},
      {"\xff", Charset::kUtf8, "\u00a0"},
      {"plain ASCII ~", Charset::kUtf8, "plain ASCII ~"},
      // ASCII: printable ASCII only, "?" for the rest
      {"Caf\x82", Charset::kAscii, "Caf?"},
      {"\x1b]0;PWNED\x07\x1b[2J", Charset::kAscii, "?]0;PWNED??[2J"},
      {"\x7f\xff~", Charset::kAscii, "??~"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Dos::HostTextOf(r.dos, r.charset), r.host)
        << Name(r.charset) << ": " << ::testing::PrintToString(r.dos);
  }
}

TEST(HostText, HostTextComesInAsCodePage437WithQuestionMarksForTheRest) {
  struct Row {
    std::string host;
    Charset charset;
    std::string dos;
  };
  const Row rows[] = {
      {"café", Charset::kUtf8, "caf\x82"},
      {"naïve €5 ½", Charset::kUtf8, "na\x8bve ?5 \xab"},
      {"😀x", Charset::kUtf8, "?x"},  // outside the Basic Multilingual Plane
      {"☺▼", Charset::kUtf8, "\x01\x1f"},
      // never a control code, nor the byte a word's blank is kept as
      {"a\tb\x1b\x7f", Charset::kUtf8, "a?b??"},
      {"⌂", Charset::kUtf8, "?"},
      // bytes that are no UTF-8: each a "?", the next character read afresh
      {"\xff\xfe", Charset::kUtf8, "??"},
      {"\xc3", Charset::kUtf8, "?"},
      {"\xc3x", Charset::kUtf8, "?x"},
      {"\xc0\xaf", Charset::kUtf8, "??"},            // overlong "/"
      {"\xed\xa0\x80", Charset::kUtf8, "???"},       // a surrogate
      {"\xf4\x90\x80\x80", Charset::kUtf8, "????"},  // past U+10FFFF
      {"\x80z", Charset::kUtf8, "?z"},
      {"café", Charset::kAscii, "caf??"},
      {"a\tb~", Charset::kAscii, "a?b~"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(Dos::DosTextOf(r.host, r.charset), r.dos)
        << Name(r.charset) << ": " << ::testing::PrintToString(r.host);
  }
}

// What the program writes comes back as it was, every byte but 127 (whose
// glyph a word's blank stands on) and NUL (which ends a text).
TEST(HostText, EveryByteButNulAnd127SurvivesTheWayOutAndBackInUtf8) {
  for (int b = 1; b < 256; ++b) {
    if (b == 0x7F) continue;
    const std::string dos(1, static_cast<char>(b));
    EXPECT_EQ(Dos::DosTextOf(Dos::HostTextOf(dos, Charset::kUtf8), Charset::kUtf8), dos)
        << "byte " << b;
  }
}

TEST(HostText, TheLocaleNamesItsCharacterSet) {
  struct Row {
    std::map<std::string, std::string> env;
    Charset charset;
  };
  const Row rows[] = {
      {{{"LANG", "C.UTF-8"}}, Charset::kUtf8},
      {{{"LANG", "en_US.utf8"}}, Charset::kUtf8},
      {{{"LANG", "de_DE.UTF-8@euro"}}, Charset::kUtf8},
      {{{"LC_CTYPE", "UTF-8"}}, Charset::kUtf8},
      {{{"LANG", "C"}}, Charset::kAscii},
      {{{"LANG", "POSIX"}}, Charset::kAscii},
      {{{"LANG", "en_US.ISO-8859-1"}}, Charset::kAscii},
      {{}, Charset::kAscii},
      // LC_ALL, then LC_CTYPE, then LANG; an empty one counts as unset
      {{{"LC_ALL", "C"}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C.UTF-8"}}, Charset::kAscii},
      {{{"LC_ALL", ""}, {"LC_CTYPE", "C.UTF-8"}, {"LANG", "C"}}, Charset::kUtf8},
      {{{"LC_ALL", ""}, {"LC_CTYPE", ""}, {"LANG", "C.UTF-8"}}, Charset::kUtf8},
      {{{"LC_MESSAGES", "C.UTF-8"}}, Charset::kAscii},
  };
  LorTest::TempDir drive;
  for (const Row& r : rows) {
    Dos::Host host(drive.path(), "lor19", {}, r.env);
    EXPECT_EQ(host.TextCharset(), r.charset) << ::testing::PrintToString(r.env);
  }
}

TEST(HostText, OutputLinesEndWithLfAndShowEveryOtherByte) {
  LorTest::TempDir drive;
  struct Row {
    bool line;  // WriteLine, else WriteOut
    std::string text;
    std::string out;
  };
  const Row rows[] = {
      {true, "Caf\x82 \x1b[2J", "Café ←[2J\n"},
      {true, "a\nb", "a◙b\n"},  // an LF inside a Name is no line end
      {false, "one\ntwo\n", "one\ntwo\n"},
      {false, "\x82\n\x07", "é\n•"},
  };
  for (const Row& r : rows) {
    Dos::Host host(drive.path(), "lor19", {}, {{"LC_ALL", "C.UTF-8"}});
    std::string out;
    host.CaptureOutput(&out);
    if (r.line) {
      host.WriteLine(r.text);
    } else {
      host.WriteOut(r.text);
    }
    EXPECT_EQ(out, r.out) << (r.line ? "WriteLine " : "WriteOut ")
                          << ::testing::PrintToString(r.text);
  }
}

TEST(HostText, ErrorLinesAreConvertedToo) {
  LorTest::TempDir drive;
  Dos::Host host(drive.path(), "lor19", {}, {{"LANG", "C.UTF-8"}});
  ::testing::internal::CaptureStderr();
  host.WriteError("Cannot run CAF\x90\x1b[2J: not found");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "lor19: Cannot run CAFÉ←[2J: not found\n");
}

TEST(HostText, ShellArgumentBlanksComeBackInTheirWord) {
  EXPECT_EQ(Dos::ArgumentWord("Lor Page "), "Lor\x7FPage\x7F");
  EXPECT_EQ(Dos::WordText("Lor\x7FPage\x7F"), "Lor Page ");
  EXPECT_EQ(Dos::WordText("PLAIN"), "PLAIN");
}

}  // namespace
