// What the fuzz targets share: a scratch drive C: that lives for the whole
// fuzzing process, and an App over the in-memory console.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/app.h"
#include "tui/memory_backend.h"

namespace LorFuzz {

// A directory made once per process and emptied of the files a run wrote.
const std::string& ScratchDir();
void WriteFile(const std::string& hostPath, std::string_view bytes);

struct Rig {
  explicit Rig(std::map<std::string, std::string> env = {});
  Tui::MemoryBackend backend;
  Tui::Console con{backend};
  Dos::Host host;
  std::string out;
  Lor19::App app{con, host};
};

}  // namespace LorFuzz
