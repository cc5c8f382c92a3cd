// The terminal input decoder: byte sequences as terminals send them, to PC key
// codes and mouse states. Time is part of the input: a script's chunks arrive
// after gaps, and the decoder's waits for the rest of a key see them or not.
#include "tui/terminal_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tui/keys.h"

namespace {

using Tui::InputDecoder;

// Bytes that arrive gapMs after the previous chunk was taken.
struct Chunk {
  std::string bytes;
  int gapMs = 0;
};

// The terminal of a test: chunks of bytes, each after its gap. A wait for a
// byte that ends before the next chunk arrives lets that much time pass.
class ScriptSource : public Tui::ByteSource {
 public:
  explicit ScriptSource(std::vector<Chunk> chunks) : chunks_(std::move(chunks)) {}

  int NextByte(int timeoutMs) override {
    while (next_ < chunks_.size()) {
      Chunk& c = chunks_[next_];
      if (c.gapMs > timeoutMs) {
        c.gapMs -= timeoutMs;
        return -1;
      }
      c.gapMs = 0;
      if (pos_ < c.bytes.size()) return static_cast<unsigned char>(c.bytes[pos_++]);
      ++next_;
      pos_ = 0;
    }
    return -1;
  }
  bool Done() const { return next_ >= chunks_.size(); }
  // The program slept until the next chunk came.
  void WaitForNext() {
    if (next_ < chunks_.size() && pos_ == 0) chunks_[next_].gapMs = 0;
  }

 private:
  std::vector<Chunk> chunks_;
  std::size_t next_ = 0, pos_ = 0;
};

// Decodes the whole script as the backend would, waking for each chunk.
std::vector<int> Keys(InputDecoder& d, std::vector<Chunk> script) {
  ScriptSource source(std::move(script));
  std::vector<int> keys;
  for (int guard = 0; guard < 100 && !source.Done(); ++guard) {
    source.WaitForNext();
    d.Decode(source);
    while (d.KeyWaiting()) keys.push_back(d.TakeKey());
  }
  return keys;
}

std::vector<int> Keys(std::vector<Chunk> script, InputDecoder::Settings settings = {}) {
  InputDecoder d(std::move(settings));
  return Keys(d, std::move(script));
}

std::string Shown(const std::vector<Chunk>& script) {
  std::string out;
  for (const Chunk& c : script) {
    if (c.gapMs > 0) out += " <" + std::to_string(c.gapMs) + " ms> ";
    for (unsigned char ch : c.bytes) {
      if (ch == 0x1B) {
        out += "\\e";
      } else if (ch < 0x20 || ch >= 0x7F) {
        static const char kHex[] = "0123456789abcdef";
        out += "\\x";
        out += kHex[ch >> 4];
        out += kHex[ch & 15];
      } else {
        out += static_cast<char>(ch);
      }
    }
  }
  return out;
}

struct KeyRow {
  std::vector<Chunk> input;
  std::vector<int> keys;
};

void ExpectKeys(const std::vector<KeyRow>& rows, const InputDecoder::Settings& settings = {}) {
  for (const KeyRow& row : rows) {
    EXPECT_EQ(Keys(row.input, settings), row.keys) << "input: " << Shown(row.input);
  }
}

TEST(TerminalDecoder, XtermKeysWithTheirModifiers) {
  ExpectKeys({
      {{{"\x1b[A"}}, {Keys::kUp}},
      {{{"\x1bOB"}}, {Keys::kDown}},     // application cursor mode
      {{{"\x1b[1;2B"}}, {Keys::kDown}},  // Shift gives the plain key
      {{{"\x1b[1;5A"}}, {256 + 141}},    // Ctrl+Up
      {{{"\x1b[1;3D"}}, {256 + 155}},    // Alt+Left
      {{{"\x1b[H"}, {"\x1b[F"}}, {Keys::kHome, Keys::kEnd}},
      {{{"\x1b[1~"}, {"\x1b[4~"}, {"\x1b[7~"}, {"\x1b[8~"}},
       {Keys::kHome, Keys::kEnd, Keys::kHome, Keys::kEnd}},
      {{{"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}}, {Keys::kIns, Keys::kDel, Keys::kPgUp, Keys::kPgDn}},
      {{{"\x1b[5;5~"}}, {Keys::kCtrlPgUp}},
      {{{"\x1b[6;5~"}}, {Keys::kCtrlPgDn}},
      {{{"\x1b[2;5~"}}, {256 + 146}},  // Ctrl+Ins
      {{{"\x1bOP\x1bOS"}}, {Keys::kF1, Keys::kF1 + 3}},
      {{{"\x1b[15~"}, {"\x1b[21~"}, {"\x1b[23~"}, {"\x1b[24~"}},
       {Keys::kF1 + 4, Keys::kF10, Keys::kF11, Keys::kF12}},
      {{{"\x1b[15;2~"}}, {256 + 88}},   // Shift+F5
      {{{"\x1b[1;5P"}}, {256 + 94}},    // Ctrl+F1
      {{{"\x1b[24;3~"}}, {256 + 140}},  // Alt+F12
      {{{"\x1bO5P"}}, {256 + 94}},      // an old xterm's Ctrl+F1
      {{{"\x1b[Z"}}, {256 + 15}},       // Shift+Tab
      {{{"\x1bOM"}}, {Keys::kEnter}},   // the keypad's Enter
      {{{"\x1b[99~x"}}, {'x'}},         // a key the PC lacks gives nothing
  });
}

TEST(TerminalDecoder, CharactersAsThePcCodesThem) {
  ExpectKeys({
      {{{"a"}}, {'a'}},
      {{{"\r"}}, {Keys::kEnter}},
      {{{"\t"}}, {Keys::kTab}},
      {{{"\x7f"}}, {Keys::kBackspace}},
      {{{"\x08"}}, {Keys::kBackspace}},
      {{{"\x01"}}, {1}},  // Ctrl+A
      {{{std::string(1, '\0')}}, {256 + 3}},
      {{{"\xc3\xa9"}}, {0x82}},                            // é in code page 437
      {{{"\xc2\xa3"}}, {0x9C}},                            // £
      {{{"\xe2\x96\x91"}}, {0xB0}},                        // ░
      {{{"\xc3\xb8"}}, {Keys::kAltX}},                     // ø, which 437 lacks: a meta byte for x
      {{{"\xe2\x82\xac!"}}, {Keys::kNotInCodePage, '!'}},  // €, which it lacks too
      {{{"\xff("}}, {'('}},                                // not UTF-8: dropped
      {{{"\xc3("}}, {'('}},                                // a sequence cut by another character
      {{{"\xc3"}, {"\xa9", 10}}, {0x82}},                  // one character over two reads
  });
}

// ESC followed at once by a character is never Esc: the PC's Alt code for the
// key, or nothing where the PC has none.
TEST(TerminalDecoder, EscapeAndACharacterIsAltWithThatKey) {
  ExpectKeys({
      {{{"\x1b"
         "a"}},
       {Keys::kAltA}},
      {{{"\x1b"
         "A"}},
       {Keys::kAltA}},
      {{{"\x1b"
         "e"}},
       {Keys::kAltE}},
      {{{"\x1bH"}}, {Keys::kAltH}},
      {{{"\x1bx"}, {"\x1bn"}, {"\x1bz"}}, {Keys::kAltX, Keys::kAltN, 256 + 44}},
      {{{"\x1b"
         "1"},
        {"\x1b"
         "9"},
        {"\x1b"
         "0"}},
       {256 + 120, 256 + 128, 256 + 129}},
      {{{"\x1b-"}, {"\x1b="}}, {256 + 130, 256 + 131}},
      {{{"\x1b."}, {"\x1b/"}, {"\x1b,"}}, {256 + 0x34, 256 + 0x35, 256 + 0x33}},
      {{{"\x1b;"}, {"\x1b'"}, {"\x1b`"}, {"\x1b\\"}},
       {256 + 0x27, 256 + 0x28, 256 + 0x29, 256 + 0x2B}},
      {{{"\x1b]"}}, {256 + 0x1B}},
      {{{"\x1b["}}, {256 + 0x1A}},  // nothing after it: not the start of a sequence
      {{{"\x1bO"}}, {Keys::AltKey('O')}},
      {{{"\x1b>"}, {"\x1b?"}, {"\x1b!"}, {"\x1b+"}},
       {256 + 0x34, 256 + 0x35, 256 + 120, 256 + 131}},
      {{{"\x1b\r"}, {"\x1b\x7f"}, {"\x1b\t"}}, {256 + 28, 256 + 14, 256 + 165}},
      {{{"\x1b\xc3\xa9"}}, {}},  // Alt+é: no PC code, so nothing, and never Esc
      {{{"\x1b\x01"}}, {}},      // Ctrl+Alt+A
      {{{"\x1b."}, {"q"}}, {256 + 0x34, 'q'}},
  });
}

TEST(TerminalDecoder, EscapeAloneWaitsForTheRestOfAKey) {
  ExpectKeys({
      {{{"\x1b"}, {"", 100}}, {Keys::kEsc}},
      {{{"\x1b"}, {"a", 50}}, {Keys::kEsc, 'a'}},             // too late to be Alt+A
      {{{"\x1b"}, {"a", 10}}, {Keys::kAltA}},                 // soon enough
      {{{"\x1b\x1b"}, {"", 100}}, {Keys::kEsc, Keys::kEsc}},  // Esc twice stays twice
      {{{"\x1b\x1b[A"}}, {Keys::kEsc, Keys::kUp}},
  });
  // An ESCDELAY of the user's own.
  InputDecoder::Settings slow;
  slow.escDelayMs = 200;
  slow.sequenceMs = 200;
  EXPECT_EQ(Keys({{"\x1b"}, {"a", 150}}, slow), (std::vector<int>{Keys::kAltA}));
}

TEST(TerminalDecoder, SequencesSplitAcrossReads) {
  ExpectKeys({
      {{{"\x1b["}, {"5;5~", 10}}, {Keys::kCtrlPgUp}},
      {{{"\x1b"}, {"[6;5~", 10}}, {Keys::kCtrlPgDn}},
      {{{"\x1bO"}, {"B", 10}}, {Keys::kDown}},
      {{{"\x1b[<0;13"}, {";8Mq", 5}}, {'q'}},
      // Cut short: the part that came is dropped, what follows is read anew.
      {{{"\x1b[5"}, {"~", 100}}, {'~'}},
      {{{"\x1b[5;\x1b[A"}}, {Keys::kUp}},
  });
}

// Sequences of the terminal's own description win; without it the Linux
// console's F1 means nothing.
TEST(TerminalDecoder, NamedKeysOfTheDescription) {
  InputDecoder::Settings linux;
  linux.namedKeys = {{"\x1b[[A", Keys::kF1}, {"\x1b[[E", Keys::kF1 + 4}, {"\x1b[a", Keys::kUp}};
  ExpectKeys(
      {
          {{{"\x1b[[A"}}, {Keys::kF1}},
          {{{"\x1b[[E"}}, {Keys::kF1 + 4}},
          {{{"\x1b[a"}}, {Keys::kUp}},
          {{{"\x1b[A"}}, {Keys::kUp}},
      },
      linux);
  ExpectKeys({{{{"\x1b[[Ax"}}, {'x'}}});
}

TEST(TerminalDecoder, MetaBytesWithoutUtf8) {
  InputDecoder::Settings bytes;
  bytes.utf8 = false;
  ExpectKeys(
      {
          {{{"\xe1"}}, {Keys::kAltA}},  // 0x80 + 'a'
          {{{"\x82"}}, {0x82}},
          {{{"\x1bx"}}, {Keys::kAltX}},
      },
      bytes);
}

TEST(TerminalDecoder, KeyCodesOfTerminfoCapabilities) {
  struct Row {
    const char* name;
    int code;
  };
  const Row rows[] = {
      {"kcuu1", Keys::kUp},
      {"khome", Keys::kHome},
      {"ka1", Keys::kHome},
      {"kc3", Keys::kPgDn},
      {"kich1", Keys::kIns},
      {"kri", Keys::kUp},
      {"kNXT", Keys::kPgDn},
      {"kb2", 256 + 76},
      {"kbs", Keys::kBackspace},
      {"kent", Keys::kEnter},
      {"kcbt", 256 + 15},
      {"kf1", Keys::kF1},
      {"kf12", Keys::kF12},
      {"kf13", 256 + 84},
      {"kf25", 256 + 94},
      {"kf49", 256 + 104},
      {"kPRV5", Keys::kCtrlPgUp},
      {"kNXT5", Keys::kCtrlPgDn},
      {"kUP3", 256 + 152},
      {"kDC5", 256 + 147},
      {"kUP9", 0},
      {"kf64", 0},
      {"kf", 0},
      {"smkx", 0},
  };
  for (const Row& r : rows) EXPECT_EQ(Tui::KeyCodeOfCapability(r.name), r.code) << r.name;
  for (const std::string& name : Tui::KeyCapabilityNames())
    EXPECT_NE(Tui::KeyCodeOfCapability(name), 0) << name;
}

std::string State(const Tui::MouseState& m) {
  return std::to_string(m.buttons) + "," + std::to_string(m.x) + "," + std::to_string(m.y) + "," +
         std::to_string(m.wheel);
}

// Mouse reports in both encodings, as the states two reads in a row give.
TEST(TerminalDecoder, MouseReportsToMouseStates) {
  struct Row {
    std::string input;
    std::string first, second;
  };
  const std::string x10 = "\x1b[M";
  auto cell = [](int v) { return static_cast<char>(v + 33); };
  const Row rows[] = {
      {"\x1b[<0;13;8M", "1,96,56,0", "1,96,56,0"},                 // left held
      {"\x1b[<0;13;8M\x1b[<0;13;8m", "1,96,56,0", "0,96,56,0"},    // a click between reads
      {"\x1b[<35;41;21M", "0,320,160,0", "0,320,160,0"},           // motion, no button
      {"\x1b[<32;41;21M", "1,320,160,0", "1,320,160,0"},           // motion with left held
      {"\x1b[<2;80;25M", "2,632,192,0", "2,632,192,0"},            // right
      {"\x1b[<1;1;1M\x1b[<1;1;1m", "4,0,0,0", "0,0,0,0"},          // middle
      {"\x1b[<0;200;100M", "1,632,192,0", "1,632,192,0"},          // clamped to the screen
      {"\x1b[<64;10;5M", "0,72,32,-1", "0,72,32,0"},               // wheel up, reported once
      {"\x1b[<65;10;5M\x1b[<65;10;5M", "0,72,32,2", "0,72,32,0"},  // two notches down
      {"\x1b[<80;10;5M", "0,72,32,-1", "0,72,32,0"},               // with Ctrl
      {"\x1b[<66;10;5M", "0,72,32,0", "0,72,32,0"},                // sideways: nothing
      {"\x1b[<128;10;5M", "0,72,32,0", "0,72,32,0"},               // extra button: position
      {x10 + ' ' + cell(12) + cell(7), "1,96,56,0", "1,96,56,0"},
      {x10 + ' ' + cell(12) + cell(7) + x10 + '#' + cell(12) + cell(7), "1,96,56,0", "0,96,56,0"},
      {x10 + '`' + cell(3) + cell(3), "0,24,24,-1", "0,24,24,0"},  // X10 wheel up
      {x10 + 'a' + cell(3) + cell(3), "0,24,24,1", "0,24,24,0"},
  };
  for (const Row& r : rows) {
    InputDecoder d;
    ScriptSource source({{r.input}});
    d.Decode(source);
    EXPECT_FALSE(d.KeyWaiting()) << Shown({{r.input}});
    EXPECT_EQ(State(d.TakeMouseState()), r.first) << Shown({{r.input}});
    EXPECT_EQ(State(d.TakeMouseState()), r.second) << Shown({{r.input}});
  }
}

TEST(TerminalDecoder, KeysAndMouseReportsInOneRead) {
  InputDecoder d;
  EXPECT_EQ(Keys(d, {{"x\x1b[<0;2;2Mq\x1b[<0;2;2my"}}), (std::vector<int>{'x', 'q', 'y'}));
  EXPECT_EQ(State(d.TakeMouseState()), "1,8,8,0");
  EXPECT_EQ(State(d.TakeMouseState()), "0,8,8,0");
}

TEST(TerminalDecoder, AnswerToTheSynchronizedUpdateQuery) {
  struct Row {
    std::string input;
    int answer;
  };
  const Row rows[] = {
      {"\x1b[?2026;2$y", 2},
      {"\x1b[?2026;1$y", 1},
      {"\x1b[?2026;0$y", 0},
      {"\x1b[?1049;2$y", -1},  // another mode's answer
      {"x", -1},
  };
  for (const Row& r : rows) {
    InputDecoder d;
    std::vector<int> keys = Keys(d, {{r.input}});
    EXPECT_EQ(d.SyncModeAnswer(), r.answer) << Shown({{r.input}});
    EXPECT_EQ(keys.size(), r.input == "x" ? 1u : 0u) << "an answer is no key";
  }
}

TEST(TerminalDecoder, DecodeSaysWhetherAnyInputCame) {
  InputDecoder d;
  ScriptSource nothing({});
  EXPECT_FALSE(d.Decode(nothing));
  ScriptSource unknown({{"\x1b[99~"}});
  EXPECT_TRUE(d.Decode(unknown)) << "input that means no key still wakes a wait";
  EXPECT_FALSE(d.KeyWaiting());
}

}  // namespace
