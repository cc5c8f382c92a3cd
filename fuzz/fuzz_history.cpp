// Any bytes as the history file: the restore must never index outside the
// topic path, whatever depth or records it holds.
#include <cstdint>
#include <string_view>

#include "core/settings.h"
#include "fuzz/support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LorFuzz::Rig rig({{"TEMP", LorFuzz::ScratchDir()}});
  LorFuzz::WriteFile(LorFuzz::ScratchDir() + "/lor.hst",
                     std::string_view(reinterpret_cast<const char*>(data), size));
  Lor19::LoadSettings(rig.app);
  if (rig.app.st.path.depth > Lor19::kMaxDepth) __builtin_trap();
  if (rig.app.st.argumentLine.Length() > 128) __builtin_trap();
  return 0;
}
