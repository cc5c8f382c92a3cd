// Lor19: the main program. Start-up, the option loop over the command-line
// words, the usage text, and the browser run through which every interactive
// use goes.
#pragma once

#include "core/app.h"

namespace Lor19 {

// One start of the program after the modules are built: settings and
// environment, then one browser run or the option loop. Returns the exit code;
// a hand-off or a search without a string ends it through Dos::ProgramExit.
int Start(App& app);

// The option loop over the (already upper-cased) argument line.
int OptionLoop(App& app);

// Sets up the screen, opens the 60 x 16 browser dialog, runs the browser loop
// and takes the whole screen down again.
void BrowserRun(App& app);

// The nine usage lines (-?, a word beginning with "/").
void WriteUsage(App& app);
// The usage lines and where the catalogue is (-h, --help).
void WriteHelp(App& app);

}  // namespace Lor19
