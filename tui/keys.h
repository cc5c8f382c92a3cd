// Key codes as the PC keyboard gives them: 1..255 for a character, 256 + the
// BIOS scan code for an extended key. 0 means "no key".
#pragma once

namespace Keys {

inline constexpr int kNone = 0;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;

inline constexpr int kExtended = 256;
inline constexpr int kF1 = 256 + 59;  // F1..F10 are 315..324
inline constexpr int kF3 = 256 + 61;
inline constexpr int kF10 = 256 + 68;
inline constexpr int kF11 = 256 + 133;
inline constexpr int kF12 = 256 + 134;
inline constexpr int kShiftTab = 256 + 15;  // 271, the terminal's back-tab
inline constexpr int kHome = 256 + 71;
inline constexpr int kUp = 256 + 72;
inline constexpr int kPgUp = 256 + 73;
inline constexpr int kLeft = 256 + 75;
inline constexpr int kRight = 256 + 77;
inline constexpr int kEnd = 256 + 79;
inline constexpr int kDown = 256 + 80;
inline constexpr int kPgDn = 256 + 81;
inline constexpr int kIns = 256 + 82;
inline constexpr int kDel = 256 + 83;
inline constexpr int kCtrlPgUp = 256 + 132;  // 388
inline constexpr int kCtrlPgDn = 256 + 118;  // 374
// A character typed that code page 437 lacks (from a UTF-8 terminal): no PC
// key has a code for it, so it is given one no PC key gives; a field beeps on
// it instead of dropping it unseen.
inline constexpr int kNotInCodePage = 256 + 255;

// Alt + letter: 256 + the letter's scan code. AltKey('A') is 286.
constexpr int AltKey(char letter) {
  constexpr unsigned char kScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  char up = (letter >= 'a' && letter <= 'z') ? static_cast<char>(letter - 32) : letter;
  return (up >= 'A' && up <= 'Z') ? 256 + kScan[up - 'A'] : 0;
}

inline constexpr int kAltA = AltKey('A');  // 286
inline constexpr int kAltD = AltKey('D');  // 288
inline constexpr int kAltE = AltKey('E');  // 274
inline constexpr int kAltF = AltKey('F');  // 289
inline constexpr int kAltH = AltKey('H');  // 291
inline constexpr int kAltN = AltKey('N');  // 305
inline constexpr int kAltT = AltKey('T');  // 276
inline constexpr int kAltX = AltKey('X');  // 301

static_assert(kAltA == 286 && kAltE == 274 && kAltH == 291 && kAltX == 301);
static_assert(kAltN == 305 && kAltF == 289 && kAltD == 288 && kAltT == 276);
static_assert(kCtrlPgUp == 388 && kCtrlPgDn == 374 && kF1 == 315 && kF3 == 317);

}  // namespace Keys
