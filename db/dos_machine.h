// The machine's documents catalogue: the manual pages, info manuals and
// package documents of this machine, generated once per machine by
// "lorcat machine" and named by drive M:. A user's catalogue holds only topic
// entries that point into it ("M:\manuals.lor").
//
// A cache directory (a "base") holds:
//   current      a link to the catalogue in place (gen-XXXXXX)
//   gen-XXXXXX/  one catalogue, written whole: lor.ini, the topic databases,
//                their directories and "state", the sources' state it was
//                built from
//   lock         taken by a rebuild, so two rebuilds make one catalogue
// A rebuild writes a new gen-XXXXXX and renames a new "current" link over
// the old one: a reader never sees half a catalogue.
//
// The machine-wide base is /var/cache/lor (LOR_MACHINE_CACHE names another,
// and a build tree keeps its own in "machine" beside the programs); a user who
// cannot use it has a copy in ${XDG_CACHE_HOME:-~/.cache}/lor. LOR_MACHINE_ROOT
// names a directory that stands for the machine's root, so that a test can
// point the builder at a fake machine.
#pragma once

#include <string>
#include <vector>

#include "db/dos.h"

namespace Dos::Machine {

// The two bases this host may use.
struct Places {
  std::string shared;  // the machine-wide one
  std::string user;    // the user's own copy ("" without a home)
};
Places PlacesOf(const Host& host);

// The directory that stands for "/" in the sources' paths: "" for the real one.
std::string SourceRoot(const Host& host);
// The manpath configuration of the machine (SourceRoot + /etc/manpath.config).
std::string ManpathConfig(const Host& host);

// The catalogue a base holds, as drive M: names it: base + "/current".
std::string CatalogueOf(const std::string& base);

// The record of the sources' state: one line per path with its modification
// and change times, size and link count ("-" when it is missing), after a
// line naming the source root. Recorded before the sources are read, so a
// change made during a rebuild shows at the next check.
std::string StateOf(const std::string& root, const std::vector<std::string>& paths);

enum class Freshness {
  kCurrent,  // the base's catalogue matches its sources
  kStale,    // it is there but a source has changed
  kMissing,  // no readable catalogue in the base
};
// A handful of stat calls: the recorded state against the sources now.
Freshness Check(const std::string& base, const std::string& root);

// true when this user may make or replace the catalogue in base.
bool MayRebuild(const std::string& base);

// true while a rebuild holds the base's lock.
bool RebuildRunning(const std::string& base);

// What to use and what to rebuild, from the two bases' freshness.
struct Choice {
  std::string inUse;    // the base drive M: is to name ("" when none has a catalogue)
  std::string rebuild;  // the base to rebuild, or ""
};
Choice Choose(const Places& places, const std::string& root);

// At the start and on entering a machine topic: checks the catalogues, points
// drive M: at the one to use, and starts "lorcat machine --if-stale BASE" in a
// process of its own when the one this user may write is stale (never while
// a rebuild of it runs). Never waits.
void Refresh(Host& host);

// The directory of the catalogue in use (what drive M: names): the
// machine-wide one when it is current, else the user's copy as Choose
// decides; "" when there is none. Starts nothing.
std::string CatalogueInUse(const Host& host);

// Points drive M: at the catalogue to use, and starts nothing (the caller,
// which runs the commands lor19 hands over).
void UseCatalogueInPlace(Host& host);

// For a command-line search: waits for the rebuild this run started, at most
// milliseconds, then points drive M: at whichever catalogue is in place.
void AwaitRebuild(Host& host, int milliseconds);

// true for a DOS path on drive M:.
bool OnMachineDrive(std::string_view dosPath);

}  // namespace Dos::Machine
