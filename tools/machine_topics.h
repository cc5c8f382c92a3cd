// The machine's own documentation as topics of a catalogue: the manual pages
// from the man-db index ("Manuals") and the documents of the installed
// packages ("Package docs"). Each is a topic in the root database and a tree
// of databases in one directory of the catalogue that lorcat owns and
// replaces whole; nothing else of the catalogue changes.
#pragma once

#include <string>

namespace MachineTopics {

// Options of "lorcat man" and "lorcat docs".
struct Options {
  bool quiet = false;  // no progress on standard error
  std::string from;    // man: the manpath configuration; docs: the document root
};

// Write the topics into the catalogue whose root database is dir/lor.ini and
// return the exit status (0, or 1 with a message on standard error).
int WriteManuals(const std::string& dir, const Options& options);
int WritePackageDocs(const std::string& dir, const Options& options);

}  // namespace MachineTopics
