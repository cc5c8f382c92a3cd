// The terminal input decoder.
//
// What the terminal's description names is matched first; what it does not
// name is read as xterm sends it: "ESC [ params final" for the navigation and
// function keys with their modifiers, "ESC O x" for the keypad's application
// keys, "ESC [ < b ; x ; y M" (SGR) and "ESC [ M bxy" (X10) for the mouse, and
// ESC followed at once by a character for Alt with that key.
#include "tui/terminal_decoder.h"

#include <algorithm>
#include <cctype>

#include "tui/keys.h"

namespace Tui {

namespace {

enum NavKey {
  kNavUp,
  kNavDown,
  kNavLeft,
  kNavRight,
  kNavHome,
  kNavEnd,
  kNavPgUp,
  kNavPgDn,
  kNavIns,
  kNavDel,
  kNavCount
};

// Scan codes of the navigation keys: plain (shift gives the same), Ctrl, Alt.
constexpr int kNavScan[kNavCount][3] = {
    {72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}, {71, 119, 151},
    {79, 117, 159}, {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163},
};

// xterm's modifier parameter less one.
enum Mods { kShift = 1, kAlt = 2, kCtrl = 4 };

int NavKeyCode(int nav, int mods) {
  int column = (mods & kCtrl) ? 1 : (mods & kAlt) ? 2 : 0;
  return Keys::kExtended + kNavScan[nav][column];
}

// F1..F12 with Shift, Ctrl or Alt.
int FunctionKeyCode(int n, int mods) {
  int base;
  if (mods & kCtrl) {
    base = n <= 10 ? 93 : 126;
  } else if (mods & kAlt) {
    base = n <= 10 ? 103 : 128;
  } else if (mods & kShift) {
    base = n <= 10 ? 83 : 124;
  } else {
    base = n <= 10 ? 58 : 122;
  }
  return Keys::kExtended + base + n;
}

// Alt + the key that types ch on the PC's (US) keyboard: letters, digits, - and
// =, and the enhanced keyboard's codes for punctuation, Backspace, Enter and
// Tab; shifted characters give their key's code, as the PC does. 0 for a
// character whose key has no Alt code.
int AltCharCode(int ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
    return Keys::AltKey(static_cast<char>(ch));
  static constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
  static constexpr std::string_view kPlain = "1234567890-=[];'`\\,./";
  std::size_t shifted = kShifted.find(static_cast<char>(ch));
  if (ch > 0 && ch < 128 && shifted != std::string_view::npos) ch = kPlain[shifted];
  if (ch >= '1' && ch <= '9') return Keys::kExtended + 120 + (ch - '1');
  switch (ch) {
    case '0':
      return Keys::kExtended + 129;
    case '-':
      return Keys::kExtended + 130;
    case '=':
      return Keys::kExtended + 131;
    case '[':
      return Keys::kExtended + 0x1A;
    case ']':
      return Keys::kExtended + 0x1B;
    case ';':
      return Keys::kExtended + 0x27;
    case '\'':
      return Keys::kExtended + 0x28;
    case '`':
      return Keys::kExtended + 0x29;
    case '\\':
      return Keys::kExtended + 0x2B;
    case ',':
      return Keys::kExtended + 0x33;
    case '.':
      return Keys::kExtended + 0x34;
    case '/':
      return Keys::kExtended + 0x35;
    case ' ':
      return ' ';  // the PC gives Alt+Space as the blank itself
    case 127:
    case 8:
      return Keys::kExtended + 14;  // Alt+Backspace
    case 13:
      return Keys::kExtended + 28;  // Alt+Enter
    case 9:
      return Keys::kExtended + 165;  // Alt+Tab
    default:
      return 0;
  }
}

// "ESC [ n ; m ~": the key numbered n (Home, Ins, Del, End, PgUp, PgDn, F1-F12).
int TildeKeyCode(int n, int mods) {
  static constexpr int kNav[] = {-1,       kNavHome, kNavIns,  kNavDel, kNavEnd,
                                 kNavPgUp, kNavPgDn, kNavHome, kNavEnd};
  if (n >= 1 && n <= 8) return NavKeyCode(kNav[n], mods);
  static constexpr int kFunction[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kFunction[i] == n) return FunctionKeyCode(i + 1, mods);
  }
  return 0;
}

// "ESC [ 1 ; m X" and "ESC O X": the key named by the final letter X.
int LetterKeyCode(int letter, int mods) {
  static constexpr std::string_view kNavLetters = "ABCDHF";
  static constexpr int kNav[] = {kNavUp, kNavDown, kNavRight, kNavLeft, kNavHome, kNavEnd};
  std::size_t i = kNavLetters.find(static_cast<char>(letter));
  if (i != std::string_view::npos) return NavKeyCode(kNav[i], mods);
  if (letter >= 'P' && letter <= 'S') return FunctionKeyCode(letter - 'P' + 1, mods);
  if (letter == 'Z') return Keys::kExtended + 15;  // Shift+Tab
  return 0;
}

// The PC code of a typed character (a Unicode character, or a byte when the
// terminal does not speak UTF-8); kNotInCodePage for a character that code
// page 437 lacks, so the line editor can ring the bell on it.
int CharCode(int ch, bool utf8) {
  if (ch < 0) return 0;  // bytes that were not UTF-8: dropped
  if (ch == 127) return Keys::kBackspace;
  if (ch == 0) return Keys::kExtended + 3;  // Ctrl+@ (Ctrl+Space)
  if (ch > 0 && ch < 128) return ch;
  if (!utf8) {
    // A meta byte: 0x80 + the letter typed with Alt.
    if (std::isalpha(ch & 0x7F)) return AltCharCode(ch & 0x7F);
    return ch <= 255 ? ch : 0;
  }
  for (int i = 0x80; i < 256; ++i) {
    if (static_cast<int>(kCp437ToUnicode[i]) == ch) return i;
  }
  // A meta byte (0x80 + letter) that the terminal sent as a Latin-1 character;
  // only characters that code page 437 lacks are read this way.
  if (ch >= 0xC0 && ch <= 0xFF && std::isalpha(ch & 0x7F)) return AltCharCode(ch & 0x7F);
  return Keys::kNotInCodePage;
}

// Terminfo key capabilities with a fixed meaning.
struct Capability {
  std::string_view name;
  int nav;   // -1: not a navigation key
  int mods;  // with nav
  int code;  // without nav
};
constexpr Capability kCapabilities[] = {
    {"kcuu1", kNavUp, 0, 0},
    {"kcud1", kNavDown, 0, 0},
    {"kcub1", kNavLeft, 0, 0},
    {"kcuf1", kNavRight, 0, 0},
    {"khome", kNavHome, 0, 0},
    {"ka1", kNavHome, 0, 0},
    {"kfnd", kNavHome, 0, 0},
    {"kend", kNavEnd, 0, 0},
    {"kc1", kNavEnd, 0, 0},
    {"kslt", kNavEnd, 0, 0},
    {"kpp", kNavPgUp, 0, 0},
    {"ka3", kNavPgUp, 0, 0},
    {"knp", kNavPgDn, 0, 0},
    {"kc3", kNavPgDn, 0, 0},
    {"kich1", kNavIns, 0, 0},
    {"kdch1", kNavDel, 0, 0},
    {"kri", kNavUp, kShift, 0},
    {"kind", kNavDown, kShift, 0},
    {"kLFT", kNavLeft, kShift, 0},
    {"kRIT", kNavRight, kShift, 0},
    {"kHOM", kNavHome, kShift, 0},
    {"kEND", kNavEnd, kShift, 0},
    {"kPRV", kNavPgUp, kShift, 0},
    {"kNXT", kNavPgDn, kShift, 0},
    {"kIC", kNavIns, kShift, 0},
    {"kDC", kNavDel, kShift, 0},
    {"kb2", -1, 0, Keys::kExtended + 76},  // the keypad's centre
    {"kbs", -1, 0, Keys::kBackspace},
    {"kent", -1, 0, Keys::kEnter},
    {"kcbt", -1, 0, Keys::kExtended + 15},
};

// The stems of xterm's modified navigation keys ("kUP5" is Ctrl+Up).
constexpr std::pair<std::string_view, int> kModifiedStems[] = {
    {"kUP", kNavUp},    {"kDN", kNavDown}, {"kLFT", kNavLeft}, {"kRIT", kNavRight},
    {"kHOM", kNavHome}, {"kEND", kNavEnd}, {"kPRV", kNavPgUp}, {"kNXT", kNavPgDn},
    {"kIC", kNavIns},   {"kDC", kNavDel},
};

int Number(std::string_view digits) {
  if (digits.empty() || digits.size() > 3) return -1;
  int v = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    v = v * 10 + (c - '0');
  }
  return v;
}

}  // namespace

int KeyCodeOfCapability(std::string_view name) {
  for (const Capability& c : kCapabilities) {
    if (c.name == name) return c.nav >= 0 ? NavKeyCode(c.nav, c.mods) : c.code;
  }
  if (name.starts_with("kf")) {
    // xterm's numbering: F13-F24 shifted, F25-F36 with Ctrl, F37-F48 with
    // Ctrl+Shift, F49-F60 with Alt, F61-F63 with Alt+Shift.
    int n = Number(name.substr(2));
    if (n < 1 || n > 63) return 0;
    if (n <= 12) return FunctionKeyCode(n, 0);
    if (n <= 24) return FunctionKeyCode(n - 12, kShift);
    if (n <= 36) return FunctionKeyCode(n - 24, kCtrl);
    if (n <= 48) return FunctionKeyCode(n - 36, kCtrl);
    if (n <= 60) return FunctionKeyCode(n - 48, kAlt);
    return FunctionKeyCode(n - 60, kAlt);
  }
  if (name.size() < 2) return 0;
  char digit = name.back();
  if (digit < '2' || digit > '8') return 0;
  std::string_view stem = name.substr(0, name.size() - 1);
  for (auto [n, nav] : kModifiedStems) {
    if (n == stem) return NavKeyCode(nav, digit - '1');
  }
  return 0;
}

std::vector<std::string> KeyCapabilityNames() {
  std::vector<std::string> names;
  for (const Capability& c : kCapabilities) names.emplace_back(c.name);
  for (int n = 1; n <= 63; ++n) names.push_back("kf" + std::to_string(n));
  for (auto [stem, nav] : kModifiedStems) {
    for (char digit = '2'; digit <= '8'; ++digit) names.push_back(std::string(stem) + digit);
  }
  return names;
}

int InputDecoder::Next(ByteSource& source, int timeoutMs) {
  if (pushedBack_ >= 0) {
    int b = pushedBack_;
    pushedBack_ = -1;
    return b;
  }
  return source.NextByte(timeoutMs);
}

void InputDecoder::Push(int code) {
  if (code > 0) keys_.push_back(code);
}

int InputDecoder::TakeKey() {
  if (keys_.empty()) return 0;
  int k = keys_.front();
  keys_.pop_front();
  return k;
}

MouseState InputDecoder::TakeMouseState() {
  MouseState m = mouse_;
  m.buttons = held_ | pressedSince_;
  m.wheel = static_cast<std::int16_t>(std::clamp(wheel_, -32768, 32767));
  pressedSince_ = 0;
  wheel_ = 0;
  return m;
}

void InputDecoder::ResetMouse() {
  held_ = pressedSince_ = 0;
  wheel_ = 0;
}

bool InputDecoder::Decode(ByteSource& source) {
  // A bound, so a terminal that never stops sending cannot keep us here.
  int n = 0;
  for (; n < 4096; ++n) {
    int b = Next(source, 0);
    if (b < 0) break;
    if (b == 0x1B) {
      Escape(source);
    } else {
      Push(CharCode(ReadCharacter(source, b), settings_.utf8));
    }
  }
  return n > 0;
}

// One character whose first byte is first: a UTF-8 sequence is completed from
// the source. -1 for a sequence that is not UTF-8 (its bytes are dropped; a
// byte that cannot continue it is read again as the start of the next input).
int InputDecoder::ReadCharacter(ByteSource& source, int first) {
  if (!settings_.utf8 || first < 0x80) return first;
  int more;
  int ch;
  if ((first & 0xE0) == 0xC0) {
    more = 1;
    ch = first & 0x1F;
  } else if ((first & 0xF0) == 0xE0) {
    more = 2;
    ch = first & 0x0F;
  } else if ((first & 0xF8) == 0xF0) {
    more = 3;
    ch = first & 0x07;
  } else {
    return -1;
  }
  for (int i = 0; i < more; ++i) {
    int b = Next(source, settings_.sequenceMs);
    if (b < 0) return -1;
    if ((b & 0xC0) != 0x80) {
      Unread(b);
      return -1;
    }
    ch = (ch << 6) | (b & 0x3F);
  }
  return ch;
}

// ESC alone is Esc. ESC followed at once by more is a sequence or Alt with the
// key that follows, never Esc; a second ESC is the start of the next key, so
// Esc pressed twice stays two Escs.
void InputDecoder::Escape(ByteSource& source) {
  int b = Next(source, settings_.escDelayMs);
  if (b < 0) {
    Push(Keys::kEsc);
    return;
  }
  if (b == 0x1B) {
    Push(Keys::kEsc);
    Unread(b);
    return;
  }
  if (b == '[') {
    ControlSequence(source);
  } else if (b == 'O') {
    Ss3(source);
  } else {
    int ch = ReadCharacter(source, b);
    if (ch >= 0) Push(AltCharCode(ch));
  }
}

int InputDecoder::Named(std::string_view bytes) const {
  for (const NamedKey& k : settings_.namedKeys) {
    if (k.bytes == bytes) return k.code;
  }
  return 0;
}

// "ESC O x": the keypad's application keys and F1-F4.
void InputDecoder::Ss3(ByteSource& source) {
  std::string params;
  int final = 0;
  for (;;) {
    int b = Next(source, settings_.sequenceMs);
    if (b >= '0' && b <= ';' && params.size() < 8) {  // old xterms put modifiers here
      params += static_cast<char>(b);
      continue;
    }
    if (b < 0x40 || b > 0x7E) {
      // ESC O and no more: Alt+O, then whatever came.
      if (b >= 0) Unread(b);
      if (params.empty()) Push(Keys::AltKey('O'));
      return;
    }
    final = b;
    break;
  }
  if (int named = Named("\x1bO" + params + static_cast<char>(final))) {
    Push(named);
    return;
  }
  std::size_t semicolon = params.rfind(';');
  std::string_view modifier = params;
  if (semicolon != std::string::npos) modifier = modifier.substr(semicolon + 1);
  int mods = params.empty() ? 0 : std::max(0, Number(modifier) - 1);
  Push(final == 'M' ? Keys::kEnter : LetterKeyCode(final, mods));
}

// "ESC [ params intermediates final": xterm's modified keys ("ESC [ 5 ; 5 ~" is
// Ctrl+PgUp), the mouse reports, and the terminal's answers to our queries.
void InputDecoder::ControlSequence(ByteSource& source) {
  std::string seq = "\x1b[";
  std::string params, intermediates;
  int final = 0;
  int b = Next(source, settings_.sequenceMs);
  if (b < 0) {
    Push(AltCharCode('['));  // ESC [ and no more: Alt+[
    return;
  }
  if (b == '[') {
    // The Linux console's F1-F5: ESC [ [ A..E; only the description knows them.
    int c = Next(source, settings_.sequenceMs);
    if (c < 0) return;
    seq += '[';
    seq += static_cast<char>(c);
    Push(Named(seq));
    return;
  }
  if (b == 'M') {
    int bytes[3];
    for (int& v : bytes) {
      v = Next(source, settings_.sequenceMs);
      if (v < 0) return;  // cut short: drop it
      v -= 32;
    }
    MouseReport(bytes[0], bytes[1], bytes[2], false, false);
    return;
  }
  for (;; b = Next(source, settings_.sequenceMs)) {
    if (b < 0) return;  // cut short: drop it
    if (b >= 0x30 && b <= 0x3F && intermediates.empty()) {
      if (params.size() < 32) params += static_cast<char>(b);
    } else if (b >= 0x20 && b <= 0x2F) {
      if (intermediates.size() < 4) intermediates += static_cast<char>(b);
    } else if (b >= 0x40 && b <= 0x7E) {
      final = b;
      break;
    } else {
      Unread(b);  // a control character: the sequence was not one
      return;
    }
  }
  seq += params + intermediates + static_cast<char>(final);
  if (int named = Named(seq)) {
    Push(named);
    return;
  }

  char lead = params.empty() ? '\0' : params[0];
  bool privateParams = lead == '<' || lead == '=' || lead == '>' || lead == '?';
  std::vector<int> nums;
  {
    int v = -1;
    for (std::size_t i = privateParams ? 1 : 0; i < params.size(); ++i) {
      char c = params[i];
      if (c >= '0' && c <= '9') {
        v = std::min((v < 0 ? 0 : v) * 10 + (c - '0'), 100000);
      } else if (c == ';') {
        nums.push_back(v < 0 ? 1 : v);
        v = -1;
      } else {
        return;  // sub-parameters or unknown parameters
      }
    }
    nums.push_back(v < 0 ? 1 : v);
  }
  if (lead == '<') {
    if ((final == 'M' || final == 'm') && nums.size() == 3 && intermediates.empty())
      MouseReport(nums[0], nums[1], nums[2], final == 'm', true);
    return;
  }
  if (lead == '?') {
    // DECRPM: "ESC [ ? mode ; state $ y".
    if (final == 'y' && intermediates == "$" && nums.size() == 2 && nums[0] == 2026)
      syncAnswer_ = nums[1];
    return;
  }
  if (privateParams || !intermediates.empty()) return;
  int mods = nums.size() > 1 ? std::max(0, nums[1] - 1) : 0;
  Push(final == '~' ? TildeKeyCode(nums[0], mods) : LetterKeyCode(final, mods));
}

// One mouse report, in either encoding. Coordinates are 1-based cells.
void InputDecoder::MouseReport(int code, int col1, int row1, bool release, bool sgr) {
  int col = std::clamp(col1 - 1, 0, screen_.cols - 1);
  int row = std::clamp(row1 - 1, 0, screen_.rows - 1);
  mouse_.x = static_cast<std::uint16_t>(col * 8);
  mouse_.y = static_cast<std::uint16_t>(row * 8);
  if (code & 128) return;  // extra buttons: position only
  if (code & 64) {
    // The wheel: 64 away from the user, 65 towards; a report per notch, never
    // a release. Sideways wheels (66, 67) move nothing.
    if (!release && !(code & 32)) {
      if ((code & 3) == 0) --wheel_;
      if ((code & 3) == 1) ++wheel_;
    }
    return;
  }
  int b = code & 3;
  std::uint16_t bit = b == 0 ? 1 : b == 1 ? 4 : b == 2 ? 2 : 0;
  if (code & 32) {  // motion, with the button that is held (3: none)
    if (bit) {
      held_ |= bit;
    } else {
      held_ = 0;
    }
    return;
  }
  if (!sgr && b == 3) {  // X10 says only "released"
    held_ = 0;
    return;
  }
  if (release) {
    held_ = static_cast<std::uint16_t>(held_ & ~bit);
  } else {
    held_ |= bit;
    pressedSince_ |= bit;
  }
}

}  // namespace Tui
