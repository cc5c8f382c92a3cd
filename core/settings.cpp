// Placeholder until settings land.
#include "core/settings.h"

namespace Lor19 {

void LoadSettings(App&) {}
void DetectMouse(App&) {}

}  // namespace Lor19
