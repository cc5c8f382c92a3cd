// The manifest's text where it meets the user: its characters in the
// locale's character set, the directory a dump came from, and the report of
// a manifest's errors.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "db/dos_text.h"

namespace CatalogueText {

// The character set of lorcat's locale (LC_ALL, LC_CTYPE, LANG).
Dos::Charset LocaleCharset();

// A byte of a field as the manifest writes it: in UTF-8, a byte above 127
// is its code page 437 character; in ASCII it is "%HH", as every byte is
// that is "%", a quote, a control byte or 127.
void AppendFieldByte(std::string& out, unsigned char byte, Dos::Charset charset);

// Reads one character of a field that begins with a byte above 127 at
// text[p], in UTF-8: its code page 437 byte, p moved past it; or nothing,
// with why set ("the character U+0100 is not in code page 437", "a byte
// that is not UTF-8").
std::optional<unsigned char> ReadFieldCharacter(std::string_view text, std::size_t& p,
                                                std::string& why);

// The comment line a dump writes to say which directory its relative Files
// are relative to, and how a build finds it again.
std::string SourceLine(const std::string& dir);
std::optional<std::string> SourceOf(std::string_view text);

// At most kShownErrors errors, one per line, then "... and N more errors".
inline constexpr std::size_t kShownErrors = 20;
void ReportErrors(std::ostream& err, const std::vector<std::string>& errors);

}  // namespace CatalogueText
