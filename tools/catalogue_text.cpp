/*
 * Converts single field bytes between code page 437 and the manifest's text, and handles the
 * source comment and the error list around it. AppendFieldByte and ReadFieldCharacter are inverses
 * for bytes above 127 in UTF-8. The %HH form is only written here; the caller that parses a field
 * decodes it. Nothing is kept between calls, so the caller passes the character set and the read
 * position.
 */
#include "tools/catalogue_text.h"

#include <cstdio>
#include <cstdlib>

namespace CatalogueText {

namespace {

constexpr std::string_view kSourcePrefix = "# source: ";

std::string Hex(unsigned char byte) {
  // Room for the percent sign, two digits and the closing NUL.
  char buf[4];
  std::snprintf(buf, sizeof buf, "%%%02X", byte);
  return buf;
}

}  // namespace

Dos::Charset LocaleCharset() {
  // The POSIX order of precedence. A variable set to an empty string counts as unset and the next
  // one decides.
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(name);
    if (value && *value) return Dos::CharsetOfLocale(value);
  }
  return Dos::CharsetOfLocale("C");
}

void AppendFieldByte(std::string& out, unsigned char byte, Dos::Charset charset) {
  // A bare % or quote would be read back as the start of an escape or the end of the field.
  const bool escaped = byte == '%' || byte == '"' || byte < 32 || byte == 127;
  if (escaped || (byte > 127 && charset != Dos::Charset::kUtf8)) {
    out += Hex(byte);
  } else if (byte > 127) {
    Dos::AppendUtf8(out, Dos::kCp437ToUnicode[byte]);
  } else {
    out += static_cast<char>(byte);
  }
}

std::optional<unsigned char> ReadFieldCharacter(std::string_view text, std::size_t& p,
                                                std::string& why) {
  const auto lead = static_cast<unsigned char>(text[p]);
  // The number of bytes that follow the lead byte, or -1. Continuation bytes, 0xC0, 0xC1 and
  // anything from 0xF5 up cannot begin a valid character.
  const int more = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (more < 0 || p + static_cast<std::size_t>(more) >= text.size()) {
    why = "a byte that is not UTF-8 (" + Hex(lead) + ")";
    return std::nullopt;
  }
  // Keeps the payload bits of the lead byte; each further byte adds six. C3 A9 gives 3 * 64 + 41 =
  // 233, U+00E9, which is byte 130.
  char32_t u = lead & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
  for (int i = 1; i <= more; ++i) {
    const auto c = static_cast<unsigned char>(text[p + static_cast<std::size_t>(i)]);
    if ((c & 0xC0) != 0x80) {
      why = "a byte that is not UTF-8 (" + Hex(lead) + ")";
      return std::nullopt;
    }
    u = (u << 6) | (c & 0x3F);
  }
  // Two-byte overlong forms need no test, as their lead bytes were refused above.
  const bool overlong = (more == 2 && u < 0x800) || (more == 3 && u < 0x10000);
  if (overlong || (u >= 0xD800 && u <= 0xDFFF) || u > 0x10FFFF) {
    why = "a byte that is not UTF-8 (" + Hex(lead) + ")";
    return std::nullopt;
  }
  const int byte = Dos::Cp437Of(u);
  // Negative means no such character. 0 to 127 is the picture of a control byte, such as U+263A
  // for byte 1, which a field must spell %01. p has not moved on any failure.
  if (byte < 128) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(u));
    const std::string shown(text.substr(p, static_cast<std::size_t>(more) + 1));
    why = std::string("the character ") + code + " (" + shown + ")" +
          (byte < 0 ? " is not in code page 437"
                    : " is the glyph of a control byte; write it as " +
                          Hex(static_cast<unsigned char>(byte)));
    return std::nullopt;
  }
  p += static_cast<std::size_t>(more) + 1;
  return static_cast<unsigned char>(byte);
}

std::string SourceLine(const std::string& dir) {
  return std::string(kSourcePrefix) + dir + "\n";
}

std::optional<std::string> SourceOf(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Without this a manifest with CRLF line ends would give a directory name ending in a carriage
    // return.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Only the comments at the top: the first entry ends the search.
    if (!line.empty() && line[0] != '#') return std::nullopt;
    if (line.starts_with(kSourcePrefix)) return std::string(line.substr(kSourcePrefix.size()));
    pos = end + 1;
  }
  return std::nullopt;
}

void ReportErrors(std::ostream& err, const std::vector<std::string>& errors) {
  for (std::size_t i = 0; i < errors.size() && i < kShownErrors; ++i) err << errors[i] << "\n";
  // With 23 errors, 20 are printed and the last line says "... and 3 more errors".
  if (errors.size() > kShownErrors) {
    const std::size_t more = errors.size() - kShownErrors;
    err << "... and " << more << (more == 1 ? " more error" : " more errors") << "\n";
  }
}

}  // namespace CatalogueText
