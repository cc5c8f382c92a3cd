// Settings and environment: everything the program takes from outside at
// start-up, and the restore from a waiting history file.
#pragma once

#include "core/app.h"

namespace Lor19 {

void LoadSettings(App& app);
void DetectMouse(App& app);

}  // namespace Lor19
