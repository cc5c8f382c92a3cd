// The machine's own documentation as topics: the manual pages from the man-db
// index ("Manuals"), the GNU info manuals ("Info manuals") and the documents
// of the installed packages ("Package docs").
//
// "lorcat machine" writes the three as the machine's documents catalogue
// (see db/dos_machine.h), which drive M: names; "lorcat man" and "lorcat docs"
// write one of them into a given catalogue, as a topic in its root database
// and a tree of databases in one directory of the catalogue that lorcat owns
// and replaces whole, leaving everything else of the catalogue as it is.
#pragma once

#include <string>
#include <vector>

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

// lorcat machine [--quiet] [--if-stale] [BASE]: the exit status.
int MachineCommand(const std::vector<std::string>& args, int argc, char** argv);

// Called once a rebuild has written its whole catalogue into the new
// directory generation, before it is put in place: more that belongs to the
// catalogue (an index of its pages) is written into generation here. A
// message in error and false stop the rebuild, and the old catalogue stays.
bool AfterRebuild(const std::string& generation, bool quiet, std::string& error);

}  // namespace MachineTopics
