// Any DOS path through the host mapping: a path on drive C: never leaves it.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input only, since the scratch directory lasts as long as the process. The
  // two files share a stem but for case, and one extension is longer than three letters.
  static const bool tree = [] {
    namespace fs = std::filesystem;
    fs::create_directories(LorFuzz::ScratchDir() + "/Pages/Sub");
    LorFuzz::WriteFile(LorFuzz::ScratchDir() + "/Pages/Intro.markdown", "x");
    LorFuzz::WriteFile(LorFuzz::ScratchDir() + "/Pages/INTRO.txt", "x");
    return true;
  }();
  (void)tree;
  LorFuzz::Rig rig;
  std::string path(reinterpret_cast<const char*>(data), size);
  if (path.find('\0') != std::string::npos) return 0;
  std::string dos = "C:\\" + path;
  auto mapped = rig.host.MapPath(dos);
  if (!mapped) return 0;
  const std::string& root = LorFuzz::ScratchDir();
  if (mapped->compare(0, root.size(), root) != 0) __builtin_trap();
  // The prefix alone would let a sibling through: with root /tmp/a, /tmp/ab/x passes the compare
  // but has 'b' here, not a slash.
  if (mapped->size() > root.size() && (*mapped)[root.size()] != '/') __builtin_trap();
  return 0;
}
