/*
 * Reads a document from disk, decompresses it by its name's ending and turns it into plain lines
 * and, for a manual page, a summary. DocumentText is the whole path: ReadDocument gets at most cap
 * bytes, IsText turns binary files away, KindOf picks a kind from name and bytes, and Extract
 * hands the bytes to StripTroff, StripInfo or StripHtml, or copies them as they are. Nothing is
 * kept between calls, and a failure comes back as an empty optional. MatchingLine stands apart: it
 * takes text already extracted and finds the line to show for a search.
 */
#include "db/text_extract.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace DocText {

namespace {

bool EndsWith(std::string_view s, std::string_view end) {
  return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Folds ASCII letters alone, whatever the locale, so the bytes of a UTF-8 sequence pass through
// unchanged.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Bytes from 0x80 up count as parts of a word, so a UTF-8 letter does not split the word it stands
// in. MatchingLine uses this to find where words start, TagIs to find where a tag's name ends.
bool IsWordByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_' ||
         u >= 0x80;
}

// The file's name without a compression ending.
std::string_view Stem(std::string_view path) {
  // The directory goes first, so that a dot in it is not taken for an ending of the file. At most
  // one ending comes off: "/man.d/printf.3.gz" gives "printf.3", and "a.gz.gz" gives "a.gz".
  const std::size_t slash = path.find_last_of('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (std::string_view end : {".gz", ".bz2", ".xz", ".Z"}) {
    if (EndsWith(name, end)) return name.substr(0, name.size() - end.size());
  }
  return name;
}

// Appends until the file ends or out holds cap bytes, and reports both as success; a caller that
// must tell them apart compares the size with cap, as Filter does. On false, out may hold a part
// of the data.
bool ReadAll(int fd, std::string& out, std::size_t cap) {
  char buffer[65536];
  while (out.size() < cap) {
    // The last read asks for just what is left, so out cannot pass cap: with a cap of 100000 and
    // 65536 bytes held, want is 34464.
    const std::size_t want = std::min(sizeof buffer, cap - out.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0) {
      // A signal broke in before a byte was read, so nothing is lost and the read is made again.
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return true;
}

std::optional<std::string> Gunzip(int fd, std::size_t cap) {
  // gzclose closes the descriptor that gzdopen was given, so zlib gets a copy and fd stays
  // ReadDocument's to close. Both share one file position, so fd must still stand at the start of
  // the file.
  const int copy = ::dup(fd);
  if (copy < 0) return std::nullopt;
  gzFile gz = ::gzdopen(copy, "rb");
  if (!gz) {
    ::close(copy);
    return std::nullopt;
  }
  std::string out;
  char buffer[65536];
  bool ok = true;
  while (out.size() < cap) {
    const unsigned want = static_cast<unsigned>(std::min(sizeof buffer, cap - out.size()));
    // A negative count means damaged data or a failed read, and then the whole document is
    // refused, not just its tail. zlib hands a file without a gzip header through unchanged.
    const int n = ::gzread(gz, buffer, want);
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::gzclose(gz);
  if (!ok) return std::nullopt;
  return out;
}

// The output of a decompressor that reads the file on its standard input,
// cut at cap (the program is stopped there).
std::optional<std::string> Filter(int fd, const char* program, std::size_t cap) {
  int pipeFds[2];
  // O_CLOEXEC keeps the two pipe ends out of the started program. The copies that dup2 makes as
  // descriptors 0 and 1 do not carry the flag, so they survive execlp.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return std::nullopt;
  }
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    // The parent takes 127 like other non-zero statuses, so a decompressor that is not installed
    // simply gives no document.
    if (::dup2(fd, 0) < 0 || ::dup2(pipeFds[1], 1) < 0) ::_exit(127);
    if (null >= 0) ::dup2(null, 2);
    ::execlp(program, program, "-dc", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The parent's own writing end is closed by now. Were it still open, the read below would wait
  // for ever, because the pipe would not end when the program exits.
  std::string out;
  const bool read = ReadAll(pipeFds[0], out, cap);
  // At cap the program may have more to write. It is told to stop, and its exit status is then not
  // held against the text already read.
  const bool cut = out.size() >= cap;
  ::close(pipeFds[0]);
  if (cut) ::kill(child, SIGTERM);
  int status = 0;
  // The child is waited for after a failed read as well, so that it does not stay behind as a
  // zombie.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (!read) return std::nullopt;
  // Output short of cap counts only when the program ended with status 0: a damaged archive can
  // yield some bytes before the decompressor gives up.
  if (!cut && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) return std::nullopt;
  return out;
}

// --- troff

// One line of troff text with its escapes resolved.
std::string Unescape(std::string_view s) {
  // Each case leaves i on the last byte it used up, since the loop then steps past it. A backslash
  // that ends the line is copied as text.
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c != '\\' || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    const char e = s[++i];
    // Moves i to the last byte of the name and returns the name. In "\f(CW" i starts on the f and
    // ends on the W; in "\fB" it ends on the B; in "\f[bold]" on the closing bracket. i is kept
    // below s.size(), so a name cut off by the end of the line just ends the loop.
    auto skipName = [&] {
      // A name after an escape: (xx, [long], or one character.
      if (i + 1 >= s.size()) return std::string_view{};
      if (s[i + 1] == '(') {
        std::string_view n = s.substr(i + 2, 2);
        i = std::min(s.size() - 1, i + 3);
        return n;
      }
      if (s[i + 1] == '[') {
        const std::size_t close = s.find(']', i + 2);
        const std::size_t end = close == std::string_view::npos ? s.size() - 1 : close;
        std::string_view n = s.substr(i + 2, end - i - 2);
        i = end;
        return n;
      }
      ++i;
      return s.substr(i, 1);
    };
    switch (e) {
      case '"':
        return out;  // a comment to the end of the line
      case 'f':
      case 'F':
      case 'n':
      case '*':
      case 'g':
      case 'k':
      case 'm':
      case 'M':
      case 'Y':
        skipName();
        break;
      case 's':
        // A point size is an optional sign and then a bracketed name or bare digits, so "\s-1" and
        // "\s10" leave nothing in the text.
        if (i + 1 < s.size() && (s[i + 1] == '+' || s[i + 1] == '-')) ++i;
        if (i + 1 < s.size() && (s[i + 1] == '(' || s[i + 1] == '[')) {
          skipName();
        } else {
          while (i + 1 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '9') ++i;
        }
        break;
      case '(':
      case '[': {
        // One step back to the backslash, so that skipName finds the bracket at i + 1 as it does
        // after the other escapes. "\(em" then yields the name "em" and a "-" in the text. A name
        // not listed below adds nothing.
        --i;
        const std::string_view n = skipName();
        if (n == "em" || n == "en" || n == "hy" || n == "mi") {
          out += '-';
        } else if (n == "aq" || n == "oq" || n == "cq") {
          out += '\'';
        } else if (n == "dq" || n == "lq" || n == "rq") {
          out += '"';
        } else if (n == "bu") {
          out += '*';
        } else if (n == "rs") {
          out += '\\';
        }
        break;
      }
      case 'h':
      case 'v':
      case 'w':
      case 'o':
      case 'b':
      case 'l':
      case 'L':
      case 'x':
      case 'X':
      case 'D':
      case 'Z':
      case 'A':
      case 'B':
      case 'R':
      case 'C':
      case 'N':
        // An argument in quotes (or another delimiter): dropped.
        if (i + 1 < s.size()) {
          // In "\h'2n'x" the quote is the delimiter; the search leaves i on the second one, and x
          // is the next text. Without a second one the rest of the line is dropped.
          const char delimiter = s[i + 1];
          const std::size_t close = s.find(delimiter, i + 2);
          i = close == std::string_view::npos ? s.size() - 1 : close;
        }
        break;
      case '-':
        out += '-';
        break;
      case 'e':
      case '\\':
        out += '\\';
        break;
      case ' ':
      case '~':
      case '0':
        out += ' ';
        break;
      // These print no character of their own, so "\&.br" gives ".br".
      case '&':
      case '%':
      case '|':
      case '^':
      case 'c':
      case ':':
      case '/':
      case ',':
      case 'd':
      case 'u':
      case 'r':
      case 't':
      case 'a':
      case 'p':
      case '{':
      case '}':
        break;
      // Another escaped character stands for itself: "\." gives a plain full stop.
      default:
        out += e;
        break;
    }
  }
  return out;
}

// The words of a request line after its name, quotes taken off.
std::vector<std::string> RequestArguments(std::string_view line) {
  std::vector<std::string> args;
  std::size_t i = 0;
  while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;  // the request's name
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string arg;
    if (line[i] == '"') {
      ++i;
      while (i < line.size()) {
        if (line[i] == '"') {
          // Inside quotes two quotes in a row stand for one, so "say ""hi""" gives say "hi". A
          // missing closing quote ends the argument at the end of the line, and an empty pair of
          // quotes still makes an argument, an empty one.
          if (i + 1 < line.size() && line[i + 1] == '"') {
            arg += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        arg += line[i++];
      }
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') arg += line[i++];
    }
    args.push_back(std::move(arg));
  }
  return args;
}

// Works line by line. Between a NAME heading and the heading after it, the text is also gathered
// in nameText, from which the summary is made. A source line may give no output line at all, so
// line numbers in the result do not match the page's.
Extracted StripTroff(std::string_view bytes) {
  Extracted out;
  bool inName = false;
  std::string nameText;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string text;
    if (!line.empty() && (line[0] == '.' || line[0] == '\'')) {
      std::string_view request = line.substr(1);
      while (!request.empty() && (request[0] == ' ' || request[0] == '\t')) {
        request.remove_prefix(1);
      }
      const std::size_t nameEnd = request.find_first_of(" \t");
      const std::string_view name = request.substr(0, nameEnd);
      const bool heading = name == "SH" || name == "SS" || name == "Sh" || name == "Ss";
      static constexpr std::string_view kTextMacros[] = {
          "SH", "SS", "B",  "I",  "BR", "IR", "RB", "BI", "IB", "RI", "SM", "SB",
          "IP", "TP", "Sh", "Ss", "Nm", "Nd", "Fn", "Fa", "Ar", "Fl", "Op", "Xr"};
      const bool textMacro =
          std::find(std::begin(kTextMacros), std::end(kTextMacros), name) != std::end(kTextMacros);
      if (heading) {
        if (inName) {
          out.summary = nameText;
          inName = false;
        }
      }
      // Layout requests vanish here, and so do comments, whose request name is read as \".
      if (!textMacro) continue;
      std::vector<std::string> args = RequestArguments(request);
      // What follows the tag of an IP is its indent, not text.
      if (name == "IP" && args.size() > 1) args.resize(1);
      if (name == "TP") continue;
      // True for BR, IR, RB, BI, IB and RI, which set their arguments in alternating fonts with no
      // blank between: ".BR open (2)" gives "open(2)", while ".B open file" gives "open file".
      const bool alternating = name.size() == 2 && name != "SH" && name != "SS" && name != "SM" &&
                               name != "SB" && name != "IP" && name[0] != 'N' &&
                               std::isupper(static_cast<unsigned char>(name[1]));
      for (std::size_t k = 0; k < args.size(); ++k) {
        if (k > 0 && !alternating) text += ' ';
        text += Unescape(args[k]);
      }
      if (heading) {
        std::string upper = text;
        for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The continue passes over the appends below, so the heading NAME itself gets into neither
        // the text nor the summary.
        if (upper == "NAME") {
          inName = true;
          nameText.clear();
          continue;
        }
      }
      if (name == "Nd" && out.summary.empty()) out.summary = text;
    } else {
      text = Unescape(line);
    }
    if (inName && !text.empty()) {
      if (!nameText.empty()) nameText += ' ';
      nameText += text;
    }
    out.text += text;
    out.text += '\n';
  }
  // The page ended inside its NAME section, so no later heading has stored the text.
  if (inName) out.summary = nameText;
  // The NAME line is "printf, fprintf - formatted output": the summary is
  // what follows the dash.
  if (const std::size_t dash = out.summary.find(" - "); dash != std::string::npos) {
    // In "printf - formatted output" dash is 6, so nine bytes go and "formatted output" is left.
    // Unescape has already turned troff's "\-" into the plain "-" searched for.
    out.summary.erase(0, dash + 3);
  } else if (!out.summary.empty() && out.text.find(" - ") == std::string::npos) {
    // an mdoc page: .Nd gave the summary itself
  }
  while (!out.summary.empty() && out.summary.back() == ' ') out.summary.pop_back();
  return out;
}

// --- info

Extracted StripInfo(std::string_view bytes) {
  Extracted out;
  out.text.reserve(bytes.size());
  // Set by a separator line and good for the one line after it, so a line of ordinary text that
  // happens to start with "File:" is kept.
  bool header = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line[0] == '\x1f') {
      // A node separator; the line after it names the node.
      header = true;
      continue;
    }
    if (header) {
      header = false;
      if (line.starts_with("File:") || line.starts_with("Tag Table:") ||
          line.starts_with("End Tag Table") || line.starts_with("Indirect:")) {
        continue;
      }
    }
    // The index markers of an info file: "\0\b[index\0\b]".
    for (char c : line) {
      // With the control bytes gone, the "[index]" of a marker stays behind as text.
      if (c == '\0' || c == '\b' || c == '\x7f') continue;
      out.text += c;
    }
    out.text += '\n';
  }
  return out;
}

// --- HTML

void AppendEntity(std::string& out, std::string_view name) {
  // A name not known here adds nothing, so the whole reference disappears from the text.
  if (name == "amp") {
    out += '&';
  } else if (name == "lt") {
    out += '<';
  } else if (name == "gt") {
    out += '>';
  } else if (name == "quot") {
    out += '"';
  } else if (name == "apos") {
    out += '\'';
  } else if (name == "nbsp") {
    out += ' ';
  } else if (name.size() > 1 && name[0] == '#') {
    // std::stoul throws when there are no digits and when the number is too large; both drop the
    // reference. "&#233;" and "&#xE9;" both give 0xE9, which is written below as the bytes C3 A9.
    unsigned long code = 0;
    try {
      code = name[1] == 'x' || name[1] == 'X' ? std::stoul(std::string(name.substr(2)), nullptr, 16)
                                              : std::stoul(std::string(name.substr(1)));
    } catch (...) {
      return;
    }
    // UTF-8 of the code point.
    if (code < 0x80) {
      // Control characters other than newline and tab are dropped, so "&#0;" cannot put a NUL into
      // the text.
      if (code >= 0x20 || code == '\n' || code == '\t') out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      // Four bits, then two groups of six: 0x2014 becomes E2 80 94.
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
}

// name must be given in lower case, while tag may be in either. The byte after the name must not
// continue the word, so "p class=x" is a "p" and "pre" is not.
bool TagIs(std::string_view tag, std::string_view name) {
  if (tag.size() < name.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (Lower(tag[i]) != name[i]) return false;
  }
  return tag.size() == name.size() || !IsWordByte(tag[name.size()]);
}

// A single pass, with i at the next unread byte. Line breaks of the source are kept, CR is
// dropped, and a "<" that no ">" follows ends the text there.
Extracted StripHtml(std::string_view bytes) {
  Extracted out;
  out.text.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const char c = bytes[i];
    if (c == '<') {
      if (bytes.substr(i, 4) == "<!--") {
        const std::size_t close = bytes.find("-->", i + 4);
        i = close == std::string_view::npos ? bytes.size() : close + 3;
        continue;
      }
      const std::size_t close = bytes.find('>', i + 1);
      if (close == std::string_view::npos) break;
      const std::string_view tag = bytes.substr(i + 1, close - i - 1);
      i = close + 1;
      for (std::string_view skipped : {"script", "style"}) {
        if (TagIs(tag, skipped)) {
          // Its content is no text: on to its end tag.
          const std::string end = "</" + std::string(skipped);
          std::size_t k = i;
          for (; k + end.size() <= bytes.size(); ++k) {
            if (TagIs(bytes.substr(k + 1), end.substr(1))) break;
          }
          const std::size_t after = bytes.find('>', k);
          i = after == std::string_view::npos ? bytes.size() : after + 1;
        }
      }
      static constexpr std::string_view kBlocks[] = {
          "p",   "/p",  "br",  "div", "/div", "li",   "tr", "h1", "h2", "h3", "h4",
          "/h1", "/h2", "/h3", "/h4", "pre",  "/pre", "dt", "dd", "td", "th", "title"};
      bool block = false;
      // A block tag ends the current line but adds no empty one, so "a</p><p>b" gives two lines.
      // Other tags add nothing, and "pr<b>int</b>f" stays one word.
      for (std::string_view b : kBlocks) block = block || TagIs(tag, b);
      if (block) {
        if (!out.text.empty() && out.text.back() != '\n') out.text += '\n';
      } else if (!out.text.empty() && out.text.back() != ' ' && out.text.back() != '\n') {
        // An inline tag joins what is on either side as it stood.
      }
      continue;
    }
    if (c == '&') {
      const std::size_t semi = bytes.find(';', i + 1);
      // This allows a name of up to 9 bytes. With the ";" farther off or absent, the "&" is
      // ordinary text, as in "this & that".
      if (semi != std::string_view::npos && semi - i <= 10) {
        AppendEntity(out.text, bytes.substr(i + 1, semi - i - 1));
        i = semi + 1;
        continue;
      }
    }
    if (c != '\r') out.text += c;
    ++i;
  }
  return out;
}

}  // namespace

std::optional<std::string> ReadDocument(const std::string& path, std::size_t cap) {
  // Opened without waiting, so that a FIFO put in a page's place cannot hold
  // the index up; only a regular file is read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  std::optional<std::string> bytes;
  const std::string_view name = path;
  if (EndsWith(name, ".gz") || EndsWith(name, ".Z")) {
    bytes = Gunzip(fd, cap);
  } else if (EndsWith(name, ".bz2")) {
    bytes = Filter(fd, "bzip2", cap);
  } else if (EndsWith(name, ".xz") || EndsWith(name, ".lzma")) {
    bytes = Filter(fd, "xz", cap);
  } else {
    // Read into a string of its own, so that a failed read leaves bytes empty instead of holding a
    // part of the file.
    std::string out;
    if (ReadAll(fd, out, cap)) bytes = std::move(out);
  }
  ::close(fd);
  return bytes;
}

std::string ManualSection(std::string_view path) {
  const std::string_view stem = Stem(path);
  const std::size_t dot = stem.find_last_of('.');
  // There must be a name before the dot and something after it: ".1" and "page." have no section.
  if (dot == std::string_view::npos || dot == 0 || dot + 1 >= stem.size()) return "";
  const std::string_view section = stem.substr(dot + 1);
  const char first = section[0];
  // A section starts with a digit or is a lone n or l: "notes.txt" fails at its t, and "page.new"
  // because its n does not stand alone.
  if (!((first >= '0' && first <= '9') ||
        ((first == 'n' || first == 'l') && section.size() == 1))) {
    return "";
  }
  for (char c : section) {
    if (!IsWordByte(c) || static_cast<unsigned char>(c) >= 0x80) return "";
  }
  if (section.size() > 12) return "";
  return std::string(section);
}

Kind KindOf(std::string_view path, std::string_view bytes) {
  const std::string_view stem = Stem(path);
  // The name alone would take "libm.so.6" for a page of section 6, so the first byte after any
  // empty lines must begin a request as well.
  if (!ManualSection(path).empty()) {
    std::size_t i = 0;
    while (i < bytes.size() && (bytes[i] == '\n' || bytes[i] == '\r')) ++i;
    if (i < bytes.size() && (bytes[i] == '.' || bytes[i] == '\'')) return Kind::kManual;
  }
  auto endsNoCase = [&](std::string_view end) {
    if (stem.size() < end.size()) return false;
    for (std::size_t k = 0; k < end.size(); ++k) {
      if (Lower(stem[stem.size() - end.size() + k]) != end[k]) return false;
    }
    return true;
  };
  if (endsNoCase(".html") || endsNoCase(".htm") || endsNoCase(".xhtml")) return Kind::kHtml;
  // The name or the opening words merely suggest an info file. Without a 0x1F separator somewhere
  // in it, a text that begins "This is " stays plain.
  if (endsNoCase(".info") || stem.find(".info-") != std::string_view::npos ||
      bytes.starts_with("This is ") || bytes.find("\n\x1f\nFile: ") != std::string_view::npos) {
    if (bytes.find('\x1f') != std::string_view::npos) return Kind::kInfo;
  }
  return Kind::kPlain;
}

bool IsText(std::string_view bytes) {
  return bytes.substr(0, 4096).find('\0') == std::string_view::npos ||
         // An info file's index markers hold NULs; its node separators tell it.
         bytes.substr(0, 4096).find('\x1f') != std::string_view::npos;
}

Extracted Extract(std::string_view bytes, Kind kind) {
  switch (kind) {
    case Kind::kManual:
      return StripTroff(bytes);
    case Kind::kInfo:
      return StripInfo(bytes);
    case Kind::kHtml:
      return StripHtml(bytes);
    case Kind::kPlain:
      break;
  }
  Extracted out;
  out.text.assign(bytes);
  return out;
}

std::optional<Extracted> DocumentText(const std::string& path) {
  std::optional<std::string> bytes = ReadDocument(path);
  // Both checks look at the decompressed bytes, since those of the compressed file would say
  // nothing about the document.
  if (!bytes || !IsText(*bytes)) return std::nullopt;
  return Extract(*bytes, KindOf(path, *bytes));
}

std::string MatchingLine(std::string_view text, const std::vector<std::string>& words) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    // Tries start at the beginnings of words, so "conn" finds "connect" but not "reconnect". The
    // first line where one of the words fits is returned, even if a later line holds more of them.
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (i > 0 && IsWordByte(line[i - 1])) continue;
      for (const std::string& w : words) {
        // An empty word would fit everywhere and make the first line with text the answer.
        if (w.empty() || i + w.size() > line.size()) continue;
        bool same = true;
        for (std::size_t k = 0; k < w.size() && same; ++k) same = Lower(line[i + k]) == Lower(w[k]);
        if (!same) continue;
        std::size_t a = 0, b = line.size();
        while (a < b && (line[a] == ' ' || line[a] == '\t')) ++a;
        while (b > a && (line[b - 1] == ' ' || line[b - 1] == '\t')) --b;
        std::string out(line.substr(a, b - a));
        for (char& c : out) {
          if (c == '\t') c = ' ';
        }
        return out;
      }
    }
  }
  return "";
}

}  // namespace DocText
