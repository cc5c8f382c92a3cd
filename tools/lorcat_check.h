// lorcat check: the faults of every database of a catalogue tree.
#pragma once

#include <string>

namespace LorTools {

// Checks every database reachable from the root database (a file, or a
// directory holding lor.ini) and lists each one with a fault: two
// neighbouring byte-identical entries (what a change stopped midway leaves),
// entries out of order, a Name twice in entries that differ, a count beyond
// the entries the file holds. repair removes the byte-identical copies,
// under each file's lock, and reports the rest. 0 when nothing is (left)
// wrong, 1 otherwise.
int CheckCatalogue(const std::string& root, bool repair);

}  // namespace LorTools
