// The text of a document as the full-text index reads it: the file's bytes
// (decompressed when its name ends in .gz, .bz2 or .xz, never more than a
// cap), told apart by kind, and turned into plain lines: a manual page's
// troff requests and escapes stripped, an info file's node headers dropped,
// HTML's tags stripped and its entities decoded. A file that is not text (a
// NUL among its first bytes) gives no text.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace DocText {

// At most this many bytes of a document (after decompression) are read.
inline constexpr std::size_t kMaxDocumentBytes = 4u << 20;

enum class Kind { kManual, kInfo, kHtml, kPlain };

// The bytes of the host file path, decompressed by its name's ending, cut at
// cap; nothing when it is not a regular file or cannot be read or
// decompressed. A FIFO or a device is never opened for reading.
std::optional<std::string> ReadDocument(const std::string& path,
                                        std::size_t cap = kMaxDocumentBytes);

// The kind of a document by its name (compression endings left out) and its
// first bytes: a manual page is a name ending in a section (.1, .3posix, .n)
// whose first line is a request or a comment.
Kind KindOf(std::string_view path, std::string_view bytes);

// The section of a manual page's file name ("printf.3.gz" gives "3",
// "open.3posix" gives "3posix"), or "".
std::string ManualSection(std::string_view path);

// true when the bytes are text: no NUL among the first 4 KiB.
bool IsText(std::string_view bytes);

struct Extracted {
  std::string text;     // plain lines, LF-separated
  std::string summary;  // a manual page's NAME line after its dash, whole
};

Extracted Extract(std::string_view bytes, Kind kind);

// ReadDocument, the text check, KindOf and Extract together; nothing for a
// file that cannot be read or is not text.
std::optional<Extracted> DocumentText(const std::string& path);

// The first line of text holding a word that starts with one of words
// (ASCII case ignored), its blanks at either end dropped; "" when none does.
std::string MatchingLine(std::string_view text, const std::vector<std::string>& words);

}  // namespace DocText
