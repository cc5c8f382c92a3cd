// Standard output and standard error: text in the locale's character set,
// and a failed write to standard output as the error it is.
#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "db/dos.h"

namespace Dos {

namespace {

// LF is the host's line end; every other byte is DOS text.
std::string LinesAsHostText(std::string_view text, Charset charset) {
  std::string out;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t lf = text.find('\n', start);
    if (lf == std::string_view::npos) lf = text.size();
    out += HostTextOf(text.substr(start, lf - start), charset);
    if (lf < text.size()) out += '\n';
    start = lf + 1;
  }
  return out;
}

}  // namespace

std::string WordText(std::string_view word) {
  std::string text(word);
  for (char& c : text) {
    if (c == kWordBlank) c = PasFun::kBlank;
  }
  return text;
}

std::string ArgumentWord(std::string_view text) {
  std::string word(text);
  for (char& c : word) {
    if (c == PasFun::kBlank) c = kWordBlank;
  }
  return word;
}

void GuardStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // open gives the lowest free descriptor, which is fd itself here.
    const int got = ::open("/dev/null", fd == 2 ? O_WRONLY : O_RDONLY);
    if (got >= 0 && got != fd) ::close(got);
  }
}

Charset Host::TextCharset() const {
  for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    auto value = Env(name);
    if (value && !value->empty()) return CharsetOfLocale(*value);
  }
  return Charset::kAscii;
}

void Host::WriteHostOut(std::string_view text) const {
  if (capture_) {
    capture_->append(text);
    return;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if (std::fflush(stdout) == 0 && written && !std::ferror(stdout)) return;
  const int error = errno;
  WriteError(std::string("cannot write to standard output: ") + std::strerror(error));
  EndProgram(1);
}

void Host::WriteOut(std::string_view text) const {
  WriteHostOut(LinesAsHostText(text, TextCharset()));
}

void Host::WriteLine(std::string_view text) const {
  WriteHostOut(HostText(text) + "\n");
}

void Host::WriteError(std::string_view text) const {
  std::string line = exeName_ + ": " + HostText(text) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace Dos
