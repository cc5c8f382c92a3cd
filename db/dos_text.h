// Text where the program meets the host. Inside, every text is code page 437
// (the screen's cells, the database files, the argument line, commands);
// outside, text is in the locale's character set: standard output and error,
// the words of the command line, the words handed to programs, environment
// values. The table of code page 437 glyphs lives here, at the bottom of the
// layers, so that the console and the host share one copy.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Dos {

// Code page 437 as Unicode: the glyph of every byte, 0x00..0xFF, the control
// codes included (0x00 and 0x20 are both a blank).
extern const char32_t kCp437ToUnicode[256];
// Appends one character of the Basic Multilingual Plane as UTF-8.
void AppendUtf8(std::string& out, char32_t u);

// The character sets a locale can give host text here. Any locale whose name
// does not say UTF-8 (C, POSIX, a Latin-1 one) is taken as plain ASCII: the
// program never writes a byte whose meaning it cannot be sure of.
enum class Charset : std::uint8_t { kAscii, kUtf8 };

// The character set of the locale named by the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty (as the C library chooses); none gives C.
Charset CharsetOfLocale(std::string_view localeName);

// DOS text as host text. Every byte is the character code page 437 shows for
// it, the control codes 1-31 and 127 as their glyphs, so catalogue text never
// reaches a terminal as a control sequence. In ASCII, a byte that is not
// printable ASCII becomes "?".
std::string HostTextOf(std::string_view dosText, Charset charset);

// Host text as DOS text: each character its code page 437 byte. A character
// code page 437 lacks, a byte that is not valid UTF-8, a control character,
// and the glyph of byte 127 (which the argument line keeps for the blank
// inside a word) become "?". In ASCII, every byte above 127 is "?".
std::string DosTextOf(std::string_view hostText, Charset charset);

// One character of UTF-8 text at pos (pos < text.size()): its value, and pos
// moved past it. An invalid sequence (a stray continuation byte, a cut or
// overlong sequence, a surrogate, a value past U+10FFFF) gives false and
// moves pos by one byte.
bool DecodeUtf8(std::string_view text, std::size_t& pos, char32_t& u);

// The code page 437 byte of a Unicode character as typed text gives it, or -1
// when there is none (see DosTextOf).
int Cp437Of(char32_t u);

}  // namespace Dos
