// The browser loop: one topic level at a time in the list view, the highlight
// bar, opening entries by type, descending into topics and climbing back out.
#pragma once

#include "core/app.h"

namespace Browser {

// Returns when the user has left the root level or pressed Alt X.
void BrowserLoop(Lor19::App& app);

}  // namespace Browser
