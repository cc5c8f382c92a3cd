// What each of the machine's topics is built from: a tree of databases made
// from the manual page index, the info directory or the document root, not
// yet written anywhere. Each returns false with the reason in error.
#pragma once

#include <string>
#include <vector>

#include "tools/machine_tree.h"

namespace MachineTopics {

// The manual pages that the MANDB_MAP lines of the manpath configuration
// config map to an index (man-db's, read with its accessdb). stale counts
// the index entries whose page is not installed.
bool BuildManuals(const std::string& config, Progress& progress, Tree& tree, std::size_t& stale,
                  std::string& error);
// What the freshness of the Manuals depends on: the configuration, every
// manual tree it maps and its index file.
std::vector<std::string> ManualSources(const std::string& config);

// The info manuals that infoDir's "dir" file lists, grouped by its sections,
// each node rendered to a text page of the tree.
bool BuildInfoManuals(const std::string& infoDir, Progress& progress, Tree& tree,
                      std::string& error);

// The documents of the installed packages under docRoot; synopses from dpkg's
// status file (statusFile).
bool BuildPackageDocs(const std::string& docRoot, const std::string& statusFile, Progress& progress,
                      Tree& tree, std::size_t& count, std::string& error);

}  // namespace MachineTopics
