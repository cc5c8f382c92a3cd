#include "fuzz/support.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace LorFuzz {

const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string tmpl = "/tmp/lorfuzz-XXXXXX";
    if (!::mkdtemp(tmpl.data())) std::abort();
    // The string itself is gone by the time exit handlers run; keep a copy that lives on.
    static const char* removeAtExit = ::strdup(tmpl.c_str());
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removeAtExit, ec);
    });
    return tmpl;
  }();
  return dir;
}

void WriteFile(const std::string& hostPath, std::string_view bytes) {
  {
    std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  // A file of this user alone, whatever the umask: a history file others may
  // write is not read at all.
  std::filesystem::permissions(
      hostPath, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

Rig::Rig(std::map<std::string, std::string> env) : host(ScratchDir(), "lor19", {}, std::move(env)) {
  host.CaptureOutput(&out);
  backend.idlePollLimit = 2000;
}

}  // namespace LorFuzz
