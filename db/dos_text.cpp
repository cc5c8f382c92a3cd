/*
 * Converts text between code page 437 and the host's character set, one character at a time,
 * around a single 256-entry table. Going out, each byte indexes the table and the glyph found is
 * encoded as UTF-8; coming in, a sequence is decoded and the same table is searched backwards for
 * its byte. The two directions are not exact inverses: in UTF-8, bytes 0 and 127 go out as a blank
 * and U+2302, and come back as 32 and a question mark. No state is kept between calls.
 */
#include "db/dos_text.h"

namespace Dos {

// Code page 437 with the glyphs the PC shows for the control codes.
const char32_t kCp437ToUnicode[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  //
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  //
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  //
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  //
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  //
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  //
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  //
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  //
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  //
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  //
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  //
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  //
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  //
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  //
};

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    // The lead byte has room for four bits, so this form ends at U+FFFF. Byte 0xBA, U+2551,
    // becomes E2 95 91.
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

namespace {

constexpr char kUnknown = '?';

bool IsPrintableAscii(unsigned char c) {
  return c >= 0x20 && c < 0x7F;
}

// Leaves bytes above 127 alone and does not depend on the C library's current locale.
char LowerAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// One character of UTF-8 text at pos: its value, and pos moved past it. An
// invalid sequence (a stray continuation byte, a cut or overlong sequence, a
// surrogate, a value past U+10FFFF) gives nothing and moves pos by one byte.
bool DecodeUtf8(std::string_view s, std::size_t& pos, char32_t& u) {
  const auto lead = static_cast<unsigned char>(s[pos]);
  int extra = 0;
  char32_t min = 0;
  if (lead < 0x80) {
    u = lead;
    ++pos;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    // C0 and C1 are not accepted as leads, since they could only spell values below 0x80. min is
    // the smallest value that needs this length.
    extra = 1, u = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, u = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, u = lead & 0x07, min = 0x10000;
  } else {
    ++pos;
    return false;
  }
  // The last continuation byte sits at pos + extra. A three-byte lead at 0 in a text of two bytes
  // gives 0 + 2 >= 2, so it is refused before anything past the end is read.
  if (pos + static_cast<std::size_t>(extra) >= s.size()) {
    ++pos;
    return false;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto c = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
    if ((c & 0xC0) != 0x80) {
      // Only the lead is skipped, so the byte that broke the sequence is read afresh: C3 41 fails
      // once, then gives "A".
      ++pos;
      return false;
    }
    u = (u << 6) | (c & 0x3F);
  }
  // The overlong E0 80 80 passes the bit tests but yields 0, below its min of 0x800. On failure u
  // may hold a partial value, which the caller must ignore.
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
    ++pos;
    return false;
  }
  pos += static_cast<std::size_t>(extra) + 1;
  return true;
}

}  // namespace

Charset CharsetOfLocale(std::string_view localeName) {
  // "en_US.UTF-8", "C.utf8", "de_DE.UTF-8@euro", or the codeset alone.
  std::string lower;
  // Dropping the separators lets one search match each spelling: "en_US.UTF-8" becomes
  // "enus.utf8". An empty name gives ASCII.
  for (char c : localeName) {
    if (c != '-' && c != '_') lower += LowerAscii(c);
  }
  return lower.find("utf8") != std::string::npos ? Charset::kUtf8 : Charset::kAscii;
}

std::string HostTextOf(std::string_view dosText, Charset charset) {
  std::string out;
  out.reserve(dosText.size());
  for (char ch : dosText) {
    // Where char is signed, a byte from 0x80 up would otherwise be a negative table index.
    const auto c = static_cast<unsigned char>(ch);
    if (IsPrintableAscii(c)) {
      out += ch;
    } else if (charset == Charset::kUtf8) {
      AppendUtf8(out, kCp437ToUnicode[c]);
    } else {
      out += kUnknown;
    }
  }
  return out;
}

int Cp437Of(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<int>(u);
  if (u < 0x20 || u == 0x7F) return -1;  // a control character is no text
  for (int i = 0x80; i < 0x100; ++i) {
    if (kCp437ToUnicode[i] == u) return i;
  }
  // Starts at 1 because the glyph of byte 0 is a blank, already answered above as 32. U+263A gives
  // 1.
  for (int i = 0x01; i < 0x20; ++i) {
    if (kCp437ToUnicode[i] == u) return i;
  }
  return -1;  // U+2302, the glyph of 127, included
}

// Writes one byte for each character decoded or invalid byte skipped, so the result is never
// longer than the input. The bytes C3 A9 become 0x82 in UTF-8, but two question marks in ASCII.
std::string DosTextOf(std::string_view hostText, Charset charset) {
  std::string out;
  out.reserve(hostText.size());
  std::size_t pos = 0;
  while (pos < hostText.size()) {
    if (charset == Charset::kAscii) {
      const auto c = static_cast<unsigned char>(hostText[pos++]);
      out += IsPrintableAscii(c) ? static_cast<char>(c) : kUnknown;
      continue;
    }
    char32_t u = 0;
    // A failed decode skips the lookup, so a partial u is never used. pos advances either way,
    // which is what ends the loop.
    const int byte = DecodeUtf8(hostText, pos, u) ? Cp437Of(u) : -1;
    out += byte < 0 ? kUnknown : static_cast<char>(byte);
  }
  return out;
}

}  // namespace Dos
