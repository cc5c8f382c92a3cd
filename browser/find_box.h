// The find box: a line editor field over the lower edge of the browser's
// dialog, whose text finds entries anywhere below the level on screen while
// it is typed; the list box shows the results as a list of their own.
#pragma once

#include "core/app.h"

namespace Browser {

enum class FindOutcome {
  kGaveUp,  // Esc: the topic path is as it was; the caller shows its list again
  kLanded,  // Enter on a result: the topic path leads to it, the bar on it
  kExit,    // Alt X: leave Lor
};

// Runs the find box from the topic level at the current depth, whose list is
// on screen, until one of the outcomes. Nothing on disk changes.
FindOutcome FindBox(Lor19::App& app);

}  // namespace Browser
