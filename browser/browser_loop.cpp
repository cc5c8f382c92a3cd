// Placeholder until the browser loop lands.
#include "browser/browser_loop.h"

namespace Browser {

void BrowserLoop(Lor19::App&) {}

}  // namespace Browser
