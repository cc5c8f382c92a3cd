#include "core/lor19.h"

#include <optional>
#include <string>
#include <string_view>

#include "browser/browser_loop.h"
#include "browser/ranked.h"
#include "browser/screen.h"
#include "core/settings.h"
#include "db/dos.h"
#include "db/dos_machine.h"
#include "entries/argument_cursor.h"
#include "entries/search.h"

namespace Lor19 {

namespace {

// The mode of an option that takes the next word as its search string, or -1.
int SearchOptionMode(std::string_view word) {
  for (int mode = Entries::kByKeyword; mode <= Entries::kTopic; ++mode) {
    if (Entries::kSearchModeTexts[mode].optionWord == word) return mode;
  }
  return -1;
}

bool IsUsageWord(std::string_view word) {
  return word == "-?" || word.starts_with('/');
}

// The words a Linux user tries first; the line is upper-cased already.
bool IsHelpWord(std::string_view word) {
  return word == "-H" || word == "--HELP";
}

// A search's string as the user gave it: the blanks of a shell argument back
// in place.
Text128 SearchString(std::string_view word) {
  return Text128(Dos::WordText(word));
}

// How the command of the hand-off this start resumed from ended, for a
// search: on standard error, as a search tells of the commands it runs.
void TellCommandOutcome(App& app) {
  if (app.st.commandOutcome.Empty()) return;
  app.host.WriteError(app.st.commandOutcome.View());
  PasFun::ClearString(app.st.commandOutcome);
}

// A browser run of its own (-I, -N, -V as the last word). The found flag that a
// command run from it, or the restore of a hand-off made in it, has set belongs
// to no search: cleared, so a later search still says when nothing matched.
void OptionBrowserRun(App& app) {
  BrowserRun(app);
  Entries::ForgetFound(app.st);
}

// A search, and the browser run at the topic a -T search found, which ends
// the words: none after it runs. The run's found flag is cleared like that of
// any browser run of its own.
void Search(App& app, int mode, const Text128& string) {
  // A rebuild of the machine's documents that this start began is waited for
  // (a while at most), so the search sees a package installed since the last.
  Dos::Machine::AwaitRebuild(app.host, 10000);
  if (Entries::SearchEntries(app, mode, string) == Entries::SearchResult::kBrowseTopic) {
    Entries::ArgumentCursor(app.st).EndAfterThis();
    OptionBrowserRun(app);
  }
}

// An option that takes a search string: the next word (empty when none is left,
// even when it is itself an option word), the dialog when it holds no word, then
// the search. The string's word is counted off here, once the string is
// settled (a typed one is saved in its place); the option's own word is
// counted off by the loop.
void RunSearchOption(App& app, int mode) {
  Entries::ArgumentCursor arguments(app.st);
  Text128 word;
  arguments.TakeWord(word);
  Text128 string = SearchString(word.View());
  TellCommandOutcome(app);
  Entries::AskSearchString(app, mode, string);
  arguments.CountOffString();
  Search(app, mode, string);
}

// How many results -w prints: LOR_RESULTS when it is a number above 0.
std::size_t RankedResults(const App& app) {
  const std::optional<std::string> value = app.host.Env("LOR_RESULTS");
  if (value && !value->empty() && value->size() <= 6 &&
      value->find_first_not_of("0123456789") == std::string::npos) {
    const std::size_t n = std::stoul(*value);
    if (n > 0) return n;
  }
  return 20;
}

// -w WORDS: the ranked results, best first, one line each: the listing line,
// a tab, the topic path, and for a match in the text a tab and the line that
// matched. An index that is missing or behind its catalogue is brought up to
// date first. false when nothing matched.
bool RankedSearch(App& app, const Text128& string) {
  // A rebuild of the machine's documents that this start began brings their
  // index; it is waited for a while, as the other searches wait.
  Dos::Machine::AwaitRebuild(app.host, 10000);
  Browser::CatalogueIndex opened = Browser::OpenCatalogueIndex(app, false);
  if (!opened.index && opened.path && !opened.refreshing) {
    const std::optional<std::string> root = app.host.MapPath(app.st.rootDatabasePath.View());
    std::string error;
    TextIndex::RefreshStats stats;
    if (root && TextIndex::MakeIndexDirectory(*opened.path) &&
        TextIndex::RefreshFile(*opened.path, *root, {}, stats, error)) {
      opened.index = TextIndex::Index::Open(*opened.path, false, error);
    } else {
      app.host.WriteError("the index was not refreshed: " + app.host.DosText(error));
    }
  }
  if (!opened.index && opened.path) {
    // A refresh of another process: the index as it stands, if there is one.
    std::string error;
    opened.index = TextIndex::Index::Open(*opened.path, false, error);
  }
  if (opened.index && !opened.machine && !opened.index->Mounts().empty()) {
    opened.machine = Browser::OpenMachineIndex(app);
  }
  if (!opened.index) {
    app.host.WriteLine("No entry matching " + string.ToString() + " found");
    return false;
  }
  Browser::RankedFind find(app, opened);
  const std::size_t limit = RankedResults(app);
  find.Start(string.View(), "", limit + 16);
  std::size_t printed = 0;
  for (std::uint32_t n = 1; n <= find.Count() && printed < limit; ++n) {
    Browser::Resolved place;
    if (!find.ReadPlain(n, place)) continue;  // gone from the catalogue since
    std::string line = app.host.HostText(LorLib::EntryLine(place.entry));
    line += '\t';
    line += app.host.HostText(Browser::KeyPath(app, find.Hit(n).key));
    if (find.Hit(n).tier == TextIndex::Tier::kText) {
      line += '\t';
      line += find.MatchLine(n);
    }
    line += '\n';
    app.host.WriteHostOut(line);
    ++printed;
  }
  if (printed == 0) app.host.WriteLine("No entry matching " + string.ToString() + " found");
  return printed > 0;
}

// -w and its words (the next shell argument).
bool RunRankedOption(App& app) {
  Entries::ArgumentCursor arguments(app.st);
  Text128 word;
  arguments.TakeWord(word);
  const Text128 string = SearchString(word.View());
  TellCommandOutcome(app);
  arguments.CountOffString();
  if (PasFun::CountWords(string.View()) == 0) {
    app.host.WriteLine("No Search String Given");
    return false;
  }
  return RankedSearch(app, string);
}

}  // namespace

int Start(App& app) {
  // Words cut off at the end of the argument line would be dropped without a
  // word, and the rest run as if they were all.
  if (const std::optional<std::string> word = app.host.FirstArgumentPastTheLine()) {
    app.host.WriteError("the words from " + app.host.DosText(*word) + " on do not fit in " +
                        std::to_string(Text128::capacity) + " characters; nothing was run");
    return 1;
  }
  LoadSettings(app);
  Entries::ArgumentCursor arguments(app.st);
  if (arguments.Done()) {
    app.screen.colourScheme = ColourScheme::kDefault;
    BrowserRun(app);
    return 0;
  }
  // Options and search strings are compared in upper case from here on, once.
  arguments.UpperCase();
  return OptionLoop(app);
}

int OptionLoop(App& app) {
  ProgramState& st = app.st;
  int status = 0;
  Entries::ArgumentCursor arguments(st);
  while (!arguments.Done()) {
    arguments.TakeWord(st.currentWord);
    const std::string_view word = st.currentWord.View();

    // Options are matched whole and in this order; "-FX" is a bare name.
    if (const int mode = SearchOptionMode(word); mode >= 0) {
      RunSearchOption(app, mode);
    } else if (word == "-W") {
      if (!RunRankedOption(app)) status = 1;
    } else if (word == "-I") {
      app.screen.colourScheme = ColourScheme::kDefault;
      OptionBrowserRun(app);
    } else if (IsUsageWord(word)) {
      WriteUsage(app);
      return 1;
    } else if (IsHelpWord(word)) {
      WriteHelp(app);
      return 0;
    } else if (word == "--VERSION") {
      app.host.WriteLine(Browser::kVersion);
      return 0;
    } else if (word == "-N") {
      app.screen.colourScheme = ColourScheme::kAlternative;
      OptionBrowserRun(app);
    } else if (word == "-V") {
      st.changesAllowed = false;
      // As the last word it browses; otherwise the words after it run read-only.
      if (arguments.AtLast()) OptionBrowserRun(app);
    } else {
      // A bare name: viewed, with no dialog and no extra word counted off.
      TellCommandOutcome(app);
      Search(app, Entries::kView, SearchString(word));
    }

    arguments.EndOption();
  }
  return status;
}

void BrowserRun(App& app) {
  Browser::SetUpScreen(app);
  Browser::OpenListDialog(app, "");
  Browser::BrowserLoop(app);
  Browser::CloseDialog(app);
  Browser::CloseScreen(app);
}

void WriteUsage(App& app) {
  static constexpr std::string_view kUsage =
      "Usage  lor    [name    ...]\n"
      "       lor -e [name    ...]\n"
      "       lor -f [name    ...]\n"
      "       lor -k [keyword ...]\n"
      "       lor -s [name    ...]\n"
      "       lor -t [name    ...]\n"
      "       lor -i          ...\n"
      "       lor -n          ...\n"
      "       lor -v          ...\n";
  app.host.WriteOut(kUsage);
}

// One line of meaning per word, as README's table of the command line.
constexpr std::string_view kOptionLines =
    "\n"
    "  name, -s name  open every entry of that Name for viewing\n"
    "  -e name        open every entry of that Name for editing\n"
    "  -f word        list the entries whose Name contains the word\n"
    "  -k word        list the entries whose Description contains the word\n"
    "  -t name        start the browser in the topic of that Name\n"
    "  -i             a browser run in the default colours, then the next words\n"
    "  -n             a browser run in the alternative colours, then the next words\n"
    "  -v             no changes from here on; last, a read-only browser run\n"
    "  -?, /word      the usage lines, exit code 1\n"
    "  -h, --help     this text, exit code 0\n"
    "  --version      the version line\n"
    "  (no words)     the browser, at the root Topics List\n"
    "  One shell argument is one name, blanks included; options are case-blind.\n";

void WriteHelp(App& app) {
  WriteUsage(app);
  app.host.WriteOut(kOptionLines);
  // Where drive C: is: the root database as the host names it.
  const std::optional<std::string> root = app.host.MapPath(app.st.rootDatabasePath.View());
  app.host.WriteOut("\nThe catalogue: ");
  app.host.WriteHostOut(root ? *root : std::string(app.st.rootDatabasePath.View()));
  app.host.WriteOut(
      "\n  the lor.ini in the directory LOR_HOME names; else the one beside lor19,\n"
      "  when you may write it; else the one in ${XDG_DATA_HOME:-~/.local/share}/lor\n");
  // Where drive M: is.
  app.host.WriteOut("The machine's documents (drive M:): ");
  const std::string& machine = app.host.MachineDir();
  if (machine.empty()) {
    app.host.WriteOut("none yet");
  } else {
    app.host.WriteHostOut(machine);
  }
  app.host.WriteOut(
      "\n  /var/cache/lor, else your copy in ${XDG_CACHE_HOME:-~/.cache}/lor; lor runs\n"
      "  lorcat machine when they are stale, and sudo lorcat machine rebuilds them\n"
      "\nThe ranked find, over every entry and the text of every page:\n"
      "  lor -w WORDS  the best 20 results for the words (LOR_RESULTS=N for N), one\n"
      "                line each: the entry, a tab, its topic path, and for a word\n"
      "                found in the page's text a tab and the line; exit code 1\n"
      "                when nothing matches. Several words are one argument.\n"
      "\nThe screen fills the terminal (at least 80 x 25); LOR_SCREEN=80x25 keeps\n"
      "  the 80 x 25 screen at the top left of a larger one.\n");
}

}  // namespace Lor19
