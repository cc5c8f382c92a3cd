// The three changes the browser makes to the database of the topic on screen.
// The browser keeps the file open for reading; each change reopens it for
// writing for that change only and leaves it open for reading again, so the
// list can be redrawn whatever happened.
#include "entries/changes.h"

#include <string_view>

#include "browser/mouse.h"
#include "db/pasfun.h"
#include "entries/message_box.h"
#include "entries/search.h"
#include "tui/keys.h"

namespace Entries {

namespace {

using FileSys2::fileOk;

constexpr std::string_view kEntryAdded = "Entry Added";
constexpr std::string_view kNameUsed = "Failed : Name Already Used";
constexpr std::string_view kPermissionDenied = "Failed : Write Permission Denied";
constexpr std::string_view kCannotCreate = "Unable To Create Database";
// A read or write that failed part-way through a change (a full disk, an I/O
// error). The database code keeps every entry stored before visible, so
// nothing is lost, but the change may not have been made.
constexpr std::string_view kWriteError = "Failed : Write Error";

// The delete dialog's zones on screen row 10: Yes, then No.
constexpr int kDialogRow = 10;
struct Zone {
  int firstCol, lastCol;  // screen columns
  int key;
};
constexpr Zone kYesNoZones[] = {{31, 39, 'Y'}, {40, 47, 'N'}};
constexpr int kDialogLeft = 29;

// 1 for Yes, 2 for No, 0 for none.
int YesNoZoneAt(int col, int row) {
  if (row != kDialogRow) return 0;
  for (int i = 0; i < 2; ++i) {
    if (col >= kYesNoZones[i].firstCol && col <= kYesNoZones[i].lastCol) return i + 1;
  }
  return 0;
}

std::string_view LevelDatabase(Lor19::App& app) {
  return app.st.path.Current().databaseFileName.View();
}

void ReopenForReading(Lor19::App& app, FileSys2::FileRec& file) {
  app.fs.CloseFile(file);
  app.db.OpenDatabase(file, LevelDatabase(app), false, false);
}

// The first entry of a topic without entries: its database file is created
// holding the count 1 and the entry.
void CreateTopicDatabase(Lor19::App& app, FileSys2::FileRec& file, const LorLib::Entry& entry) {
  const PasFun::Str<128> name(LevelDatabase(app));
  app.fs.CloseFile(file);
  app.db.OpenDatabase(file, name.View(), true, true);
  if (file.result != fileOk) {
    MessageBox(app, kCannotCreate);
    return;
  }
  const bool created = file.created;
  app.db.entryCount = 1;
  PasFun::LeU32 count;
  count.Set(1);
  app.fs.SetFilePos(file, 0);
  app.fs.WriteBlock(file, &count, sizeof count);
  bool written = file.result == fileOk;
  if (written) {
    app.fs.WriteBlock(file, &entry, sizeof entry);
    written = file.result == fileOk;
  }
  app.fs.CloseFile(file);
  written = written && file.result == fileOk;
  if (!written && created) {
    // A half-written new file would only stand in the way of the next try.
    app.fs.DeleteFile(name.View());
  }
  app.db.OpenDatabase(file, name.View(), false, false);
  MessageBox(app, written ? kEntryAdded : kWriteError);
}

}  // namespace

void AddToTopic(Lor19::App& app, FileSys2::FileRec& file, const LorLib::Entry& entry) {
  if (app.db.entryCount == 0) {
    CreateTopicDatabase(app, file, entry);
    return;
  }
  app.fs.CloseFile(file);
  app.db.OpenDatabase(file, LevelDatabase(app), true, false);
  if (file.result != fileOk) {
    MessageBox(app, kPermissionDenied);
    ReopenForReading(app, file);
    return;
  }
  const bool stored = app.db.AddEntry(file, entry);
  const bool failed = app.db.lastChangeFailed;
  ReopenForReading(app, file);
  MessageBox(app, stored ? kEntryAdded : failed ? kWriteError : kNameUsed);
}

void AmendInTopic(Lor19::App& app, FileSys2::FileRec& file, const LorLib::Entry& before,
                  const LorLib::Entry& after) {
  app.fs.CloseFile(file);
  app.db.OpenDatabase(file, LevelDatabase(app), true, false);
  if (file.result != fileOk) {
    MessageBox(app, kPermissionDenied);
  } else if (SameName(after.name.View(), before.name.View())) {
    // In place, taking the new spelling of the Name as well. No entry of that
    // Name (someone else changed the file) stores nothing and says nothing.
    if (!app.db.ReplaceEntry(file, after) && app.db.lastChangeFailed) {
      MessageBox(app, kWriteError);
    }
  } else if (!app.db.AddEntry(file, after)) {
    MessageBox(app, app.db.lastChangeFailed ? kWriteError : kNameUsed);
  } else {
    // Stored under the new Name at its sorted place; now the old one goes.
    LorLib::Entry old = before;
    bool found = false;
    std::uint32_t index = app.db.FindEntry(file, old, found);
    if (found && !app.db.DeleteEntry(file, index)) MessageBox(app, kWriteError);
  }
  ReopenForReading(app, file);
}

bool ConfirmDelete(Lor19::App& app) {
  Tui::Console& con = app.con;
  const Browser::Attributes& attr = app.screen.attr;
  const bool mouse = app.st.mousePresent;

  con.SetAttr(app.screen.header, 1, 0, 79, attr.dimmedKeyBar);
  Tui::Window shadow = con.OpenWindow(31, 11, 22, 4, 0x00, true);
  Tui::Window dialog = con.OpenWindow(kDialogLeft, kDialogRow, 22, 4, attr.panel, true);
  auto showYesNoKeyBar = [&] {
    con.SetAttr(dialog, 0, 0, 21, attr.keyBar);
    con.GotoXY(dialog, 2, 0);
    app.tk.WriteMarkup(dialog, " @Y : Yes  @N : No ", attr.keyBar, attr.keyBarHot);
  };
  showYesNoKeyBar();
  con.GotoXY(dialog, 2, 2);
  app.tk.WriteText(dialog, "Delete This Entry?", attr.panel);

  Browser::ShowPointer(app);
  if (mouse) {
    Tui::MouseState m = con.MouseStatus();
    Browser::MouseCell(m.x, m.y, app.lastMouse.column, app.lastMouse.row);
  }

  int lit = 0;
  int key = Keys::kNone;
  do {
    const Browser::PointerPass pass = Browser::PollKeyAndPointer(app);
    key = pass.key;
    if (!mouse) continue;

    const int zone = YesNoZoneAt(pass.column, pass.row);
    if (zone != lit) {
      showYesNoKeyBar();
      if (zone != 0) {
        const Zone& z = kYesNoZones[zone - 1];
        con.SetAttr(dialog, 0, z.firstCol - kDialogLeft, z.lastCol - kDialogLeft, attr.keyPress);
      }
      lit = zone;
    }
    if (pass.left && zone != 0) key = kYesNoZones[zone - 1].key;
  } while (key == Keys::kNone);
  if (mouse) Browser::WaitForButtonRelease(app);

  Browser::HidePointer(app);
  con.CloseWindow(dialog);
  con.CloseWindow(shadow);
  return key < Keys::kExtended && PasFun::UpperChar(static_cast<char>(key)) == 'Y';
}

void DeleteHighlighted(Lor19::App& app, FileSys2::FileRec& file) {
  Lor19::TopicLevel& level = app.st.path.Current();
  const std::uint32_t index = level.current.Get();
  const std::uint32_t countBefore = app.db.entryCount;
  if (!app.db.DeleteEntry(file, index)) {
    // The file is open for reading again with the count it holds now. The
    // only entry stays when its file cannot be removed; any other entry when
    // the file cannot be opened for writing (an index beyond the count means
    // someone else shrank the file: the redrawn list shows it).
    if (app.db.lastChangeFailed) {
      MessageBox(app, countBefore == 1 ? kPermissionDenied : kWriteError);
    } else if (index <= app.db.entryCount) {
      MessageBox(app, kPermissionDenied);
    }
  }
  if (index > app.db.entryCount && index > 1) level.current.Set(index - 1);
}

}  // namespace Entries
