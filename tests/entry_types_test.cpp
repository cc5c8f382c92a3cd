// The table of entry types: each type's row, and what the browser (Enter,
// Alt E) and the search (-S, -E) do with an entry of each type, its file
// there or missing, as the hand-off batch file or the screen shows it.
#include "db/entry_types.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>

#include "browser/screen.h"
#include "core/settings.h"
#include "entries/open_entry.h"
#include "entries/search.h"
#include "tests/support/database.h"
#include "tests/support/rig.h"
#include "tui/keys.h"

namespace {

using LorLib::CommandTemplate;
using LorLib::Handling;

}  // namespace

// Failures name the column's value.
namespace LorLib {
void PrintTo(Handling h, std::ostream* os) {
  constexpr const char* kNames[] = {"kDescend",   "kOpenChecked", "kOpenUnchecked",
                                    "kCheckOnly", "kIllegalType", "kNothing"};
  *os << kNames[static_cast<int>(h)];
}
void PrintTo(CommandTemplate t, std::ostream* os) {
  constexpr const char* kNames[] = {"kNone", "kViewer", "kEditor", "kHelp", "kProgram"};
  *os << kNames[static_cast<int>(t)];
}
}  // namespace LorLib

namespace {

TEST(EntryTypes, EachTypesRow) {
  struct Row {
    std::uint16_t type;
    LorLib::EntryTypeRow want;
  };
  constexpr Handling kChecked = Handling::kOpenChecked;
  constexpr Handling kUnchecked = Handling::kOpenUnchecked;
  constexpr Handling kNothing = Handling::kNothing;
  // clang-format off
  const Row rows[] = {
      {0, {"                  Topic", "(Topic)       ", "topic",
           CommandTemplate::kNone, CommandTemplate::kNone, false,
           Handling::kDescend, kNothing, false, Handling::kDescend, Handling::kDescend}},
      {1, {"   Lor Page (Text file)", "(Lor Page)    ", "page",
           CommandTemplate::kViewer, CommandTemplate::kEditor, false,
           kChecked, kUnchecked, true, kChecked, kChecked}},
      {2, {"           Windows Help", "(Windows Help)", "help",
           CommandTemplate::kHelp, CommandTemplate::kHelp, false,
           kChecked, kNothing, false, kChecked, kChecked}},
      {3, {"                Program", "(Program)     ", "program",
           CommandTemplate::kProgram, CommandTemplate::kProgram, false,
           kUnchecked, kNothing, false, kUnchecked, kUnchecked}},
      // Alt E edits a compressed page; the menu draws Edit Page disabled for it
      {4, {"    Compressed Lor Page", "(Unknown)     ", "zpage",
           CommandTemplate::kViewer, CommandTemplate::kEditor, true,
           kChecked, kUnchecked, false, kChecked, kChecked}},
      {5, {"Compressed Windows Help", "(Unknown)     ", "zhelp",
           CommandTemplate::kHelp, CommandTemplate::kHelp, true,
           kChecked, kNothing, false, kChecked, kChecked}},
      // the browser refuses a compressed program; the search expands and runs it
      {6, {"     Compressed Program", "(Unknown)     ", "zprogram",
           CommandTemplate::kProgram, CommandTemplate::kProgram, true,
           Handling::kIllegalType, kNothing, false, kChecked, kChecked}},
      {7, {"                       ", "(Unknown)     ", "",
           CommandTemplate::kNone, CommandTemplate::kNone, false,
           Handling::kIllegalType, kNothing, false, Handling::kCheckOnly, Handling::kCheckOnly}},
      {65535, {"                       ", "(Unknown)     ", "",
           CommandTemplate::kNone, CommandTemplate::kNone, false,
           Handling::kIllegalType, kNothing, false, Handling::kCheckOnly, Handling::kCheckOnly}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type));
    const LorLib::EntryTypeRow& got = LorLib::TypeRow(row.type);
    const LorLib::EntryTypeRow& want = row.want;
    EXPECT_EQ(got.keyBarLabel, want.keyBarLabel);
    EXPECT_EQ(Browser::TypeLabel(row.type), want.keyBarLabel);
    EXPECT_EQ(got.keyBarLabel.size(), 23u);
    EXPECT_EQ(got.listingLabel, want.listingLabel);
    EXPECT_EQ(got.lorcatWord, want.lorcatWord);
    EXPECT_EQ(got.view, want.view);
    EXPECT_EQ(got.edit, want.edit);
    EXPECT_EQ(got.compressed, want.compressed);
    EXPECT_EQ(got.browserEnter, want.browserEnter);
    EXPECT_EQ(got.browserAltE, want.browserAltE);
    EXPECT_EQ(got.menuEditPage, want.menuEditPage);
    EXPECT_EQ(got.searchView, want.searchView);
    EXPECT_EQ(got.searchEdit, want.searchEdit);
    // The entry form steps through the codes and comes back to the Topic.
    EXPECT_EQ(LorLib::NextType(row.type), row.type < 6 ? row.type + 1 : 0);
  }
}

// One entry named Item, of the type, in the root database of drive C:, its
// file there or not; TEMP is C:\tmp, so an opened entry ends the program with
// its command in the hand-off batch file.
class Opening : public ::testing::Test {
 protected:
  std::unique_ptr<LorTest::Rig> Catalogue(std::uint16_t type, bool present) {
    auto f = std::make_unique<LorTest::Rig>(
        LorTest::WithEnv({{"TEMP", "C:\\tmp"}, {"VIEWER", "view %f %i"}, {"EDITOR", "edit %f"}}));
    ::mkdir((f->dir / "tmp").c_str(), 0755);
    const char* file = type == LorLib::kTopic ? "sub.lor" : "item.txt";
    f->Database("lor.ini", {LorTest::MakeEntry("Item", "About it", file, type)});
    if (present && type != LorLib::kTopic) f->dir.Write(file, "text");
    f->LoadSettings();
    return f;
  }

  // The command handed off, with "[program]" when it is a program's (the
  // caller then waits for Enter), or "" when none was.
  static std::string HandedOff(LorTest::Rig& f, int code) {
    if (code != 255) return "";
    std::string bat = f.dir.Read("tmp/lor.bat");
    bat = bat.substr(bat.find("\r\n") + 2);
    bat.resize(bat.size() - 2);
    const bool program = f.dir.Read("tmp/lor.run").find("kind program") != std::string::npos;
    return bat + (program ? " [program]" : "");
  }

  std::string Browse(std::uint16_t type, bool present, int key) {
    auto f = Catalogue(type, present);
    f->SetUpBrowserScreen();
    f->backend.PushKey(key);
    const int code = LorTest::ExitCodeOf([&] { f->RunLoop(); });
    if (code == 255) return HandedOff(*f, code);
    if (!f->MessageShown().empty()) return "box: " + f->MessageShown();
    return f->Depth() == 1 ? "descends" : "nothing";
  }

  std::string Search(std::uint16_t type, bool present, int mode) {
    auto f = Catalogue(type, present);
    std::string out;
    f->host.CaptureOutput(&out);
    const int code =
        LorTest::ExitCodeOf([&] { Entries::SearchEntries(f->app, mode, Lor19::Text128("Item")); });
    if (code == 255) return HandedOff(*f, code);
    // Host paths as seen from drive C:.
    for (std::size_t at; (at = out.find(f->Drive())) != std::string::npos;) {
      out.replace(at, f->Drive().size(), "C:");
    }
    return out;
  }
};

TEST_F(Opening, TheBrowserAndTheSearchHandleEachTypeAsItsRowSays) {
  struct Row {
    std::uint16_t type;
    bool present;
    const char* enter;
    const char* altE;
    const char* view;  // -S
    const char* edit;  // -E
  };
  const char* kNoMatch = "No entry matching Item found\n";
  const char* kMissing = "C:/item.txt not found\nNo entry matching Item found\n";
  const Row rows[] = {
      {0, true, "descends", "nothing", kNoMatch, kNoMatch},
      {1, true, "view C:\\item.txt About it", "edit C:\\item.txt", "view C:\\item.txt About it",
       "edit C:\\item.txt"},
      {1, false, "box: File Not Found", "edit C:\\item.txt", kMissing, kMissing},
      // the browser and the search spell the help template each their own way
      {2, true, "WinHelp C:\\item.txt", "nothing", "Winhelp C:\\item.txt", "Winhelp C:\\item.txt"},
      {2, false, "box: File Not Found", "nothing", kMissing, kMissing},
      // a program the browser runs pauses after it; one a search runs does not
      {3, true, "C:\\item.txt [program]", "nothing", "C:\\item.txt", "C:\\item.txt"},
      // a program's first word may be a command the runner looks up: no check
      {3, false, "item.txt [program]", "nothing", "item.txt", "item.txt"},
      {4, true, "lorexp.bat -e C:\\item.txt item.txt view C:\\tmp\\item.txt About it",
       "lorexp.bat -c C:\\item.txt item.txt edit C:\\tmp\\item.txt",
       "lorexp.bat -e C:\\item.txt item.txt view C:\\tmp\\item.txt About it",
       "lorexp.bat -c C:\\item.txt item.txt edit C:\\tmp\\item.txt"},
      {4, false, "box: File Not Found",
       "lorexp.bat -c C:\\item.txt item.txt edit C:\\tmp\\item.txt", kMissing, kMissing},
      {5, true, "lorexp.bat -e C:\\item.txt item.txt WinHelp C:\\tmp\\item.txt", "nothing",
       "lorexp.bat -e C:\\item.txt item.txt Winhelp C:\\tmp\\item.txt",
       "lorexp.bat -c C:\\item.txt item.txt Winhelp C:\\tmp\\item.txt"},
      {5, false, "box: File Not Found", "nothing", kMissing, kMissing},
      {6, true, "box: Illegal Type!", "nothing",
       "lorexp.bat -e C:\\item.txt item.txt C:\\tmp\\item.txt",
       "lorexp.bat -c C:\\item.txt item.txt C:\\tmp\\item.txt"},
      {6, false, "box: Illegal Type!", "nothing", kMissing, kMissing},
      {9, true, "box: Illegal Type!", "nothing", kNoMatch, kNoMatch},
      {9, false, "box: Illegal Type!", "nothing", kMissing, kMissing},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("type " + std::to_string(row.type) + (row.present ? "" : ", file missing"));
    EXPECT_EQ(Browse(row.type, row.present, Keys::kEnter), row.enter);
    EXPECT_EQ(Browse(row.type, row.present, Keys::kAltE), row.altE);
    EXPECT_EQ(Search(row.type, row.present, Entries::kView), row.view);
    EXPECT_EQ(Search(row.type, row.present, Entries::kEdit), row.edit);
  }
}

// The browser keeps a resolved path in 64 characters, the search in 128.
TEST(CommandFor, TheFileIsCutAtTheOpenersBuffer) {
  LorTest::Rig f;
  f.LoadSettings();
  const std::string database = "C:\\" + std::string(50, 'D') + "\\lor.ini";
  const std::string resolved = "C:\\" + std::string(50, 'D') + "\\pages\\item.txt";
  for (std::uint16_t type : {LorLib::kLorPage, LorLib::kCompressedProgram}) {
    const LorLib::Entry entry = LorTest::MakeEntry("Item", "About it", "pages\\item.txt", type);
    EXPECT_EQ(Entries::CommandFor(f.app, entry, database, LorLib::Opener::kBrowser,
                                  LorLib::Purpose::kView)
                  .file,
              resolved.substr(0, 64));
    EXPECT_EQ(
        Entries::CommandFor(f.app, entry, database, LorLib::Opener::kSearch, LorLib::Purpose::kEdit)
            .file,
        resolved);
  }
}

}  // namespace
