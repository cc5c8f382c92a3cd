// The three changes the browser makes to the database of the topic on screen.
// The browser keeps the file open for reading; each change reopens it for
// writing for that change only (under the file's lock, the count read anew)
// and leaves it open for reading again, so the list can be redrawn whatever
// happened. What the list showed may be stale by then, when another program
// changes the same file: the change works on the file as it stands.
#include "entries/changes.h"

#include <string_view>

#include "browser/mouse.h"
#include "browser/ranked.h"
#include "browser/screen.h"
#include "db/pasfun.h"
#include "entries/message_box.h"
#include "entries/search.h"
#include "tui/key_bar.h"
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
// A delete or an amend whose entry another program has deleted or renamed
// since the list was drawn.
constexpr std::string_view kNoLongerThere = "Entry No Longer There";

// The delete dialog and its key bar on its top edge: Yes, then No.
constexpr int kDialogRow = 10;
constexpr int kDialogLeft = 29;
constexpr std::string_view kYesNoKeys = " @Y : Yes  @N : No ";
constexpr IOLib::KeyBar::Zone kYesNoZones[] = {{" Y : Yes ", 'Y'}, {" N : No ", 'N'}};

std::string_view LevelDatabase(Lor19::App& app) {
  return app.st.path.Current().databaseFileName.View();
}

// Opens the level's database for one change: for writing, under the file's
// lock, with the count read under it; false when it did not open.
bool BeginChange(Lor19::App& app, LorLib::DatabaseFile& file, bool create) {
  app.fs.CloseFile(file);
  app.db.Open(file, LevelDatabase(app),
              create ? LorLib::OpenMode::kCreateForChange : LorLib::OpenMode::kChange);
  return file.result == fileOk;
}

// Ends a change: the close flushes what was written to the medium and lets the
// lock go, and the database is open for reading again; false when the flush
// failed. Message boxes come after it, so no lock is held while the user reads.
bool EndChange(Lor19::App& app, LorLib::DatabaseFile& file) {
  const bool open = file.IsOpen();
  app.fs.CloseFile(file);
  const bool flushed = !open || file.result == fileOk;
  // The full-text index follows the change once it is on disk.
  if (open) Browser::UpdateCatalogueIndex(app);
  app.db.Open(file, LevelDatabase(app), LorLib::OpenMode::kRead);
  return flushed;
}

// The entry the user chose, as it stands in the database under the lock: at
// its place when that still holds an entry of its Name, else wherever its Name
// is now (another program may have added or deleted entries since the list was
// drawn); 0 when no entry has that Name any more.
std::uint32_t PlaceOf(Lor19::App& app, LorLib::DatabaseFile& file, std::uint32_t index,
                      const LorLib::Entry& chosen) {
  if (index >= 1 && index <= file.count) {
    LorLib::Entry there;
    app.db.ReadEntry(file, index, there);
    if (file.result == fileOk && file.lastCount == sizeof there &&
        LorLib::CompareNames(there.name.View(), chosen.name.View()) == 0) {
      return index;
    }
  }
  if (file.count == 0) return 0;
  LorLib::Entry key = chosen;
  const LorLib::EntryPlace place = app.db.FindEntry(file, key);
  return place.found ? place.index : 0;
}

}  // namespace

void AddToTopic(Lor19::App& app, LorLib::DatabaseFile& file, const LorLib::Entry& entry) {
  const bool shownEmpty = file.count == 0;
  // A missing file is made, exclusively: a topic that another program has
  // given its first entry meanwhile (or that lost its last one) is added to
  // as it stands, with the count read under the lock.
  if (!BeginChange(app, file, true)) {
    EndChange(app, file);
    MessageBox(app, shownEmpty ? kCannotCreate : kPermissionDenied);
    return;
  }
  const bool madeHere = file.created && file.count == 0;
  const LorLib::ChangeResult change = app.db.AddEntry(file, entry);
  bool failed = change == LorLib::ChangeResult::kWriteFailed;
  if (failed && madeHere) {
    // A half-written new file would only stand in the way of the next try;
    // it goes while the lock is held, so no other writer has used it.
    app.fs.DeleteFile(LevelDatabase(app));
  }
  failed = !EndChange(app, file) || failed;
  MessageBox(app, failed                                  ? kWriteError
                  : change == LorLib::ChangeResult::kDone ? kEntryAdded
                                                          : kNameUsed);
}

void AmendInTopic(Lor19::App& app, LorLib::DatabaseFile& file, const LorLib::Entry& before,
                  const LorLib::Entry& after) {
  std::string_view message;
  if (!BeginChange(app, file, false)) {
    // No file any more: its last entry, the one amended, was deleted.
    message = file.result == FileSys2::fileNotFound ? kNoLongerThere : kPermissionDenied;
  } else if (PlaceOf(app, file, 0, before) == 0) {
    message = kNoLongerThere;  // another program deleted or renamed it
  } else if (SameName(after.name.View(), before.name.View())) {
    // In place, taking the new spelling of the Name as well.
    const LorLib::ChangeResult change = app.db.ReplaceEntry(file, after);
    if (change != LorLib::ChangeResult::kDone) {
      message = change == LorLib::ChangeResult::kWriteFailed ? kWriteError : kNoLongerThere;
    }
  } else if (const LorLib::ChangeResult change = app.db.AddEntry(file, after);
             change != LorLib::ChangeResult::kDone) {
    message = change == LorLib::ChangeResult::kWriteFailed ? kWriteError : kNameUsed;
  } else {
    // Stored under the new Name at its sorted place; now the old one goes.
    const std::uint32_t index = PlaceOf(app, file, 0, before);
    if (index != 0 && app.db.DeleteEntry(file, index) != LorLib::ChangeResult::kDone) {
      message = kWriteError;
    }
  }
  if (!EndChange(app, file) && message.empty()) message = kWriteError;
  if (!message.empty()) MessageBox(app, message);
}

bool ConfirmDelete(Lor19::Display d) {
  Tui::Console& con = d.con;
  const Lor19::Attributes& attr = d.screen.attr;
  const bool mouse = d.pointer.present;

  con.SetAttr(d.screen.header, 1, 0, con.Cols() - 1, attr.dimmedKeyBar);
  const int left = Browser::StageLeft(con) + kDialogLeft, top = Browser::StageTop(con) + kDialogRow;
  Tui::Window shadow = con.OpenWindow(left + 2, top + 1, 22, 4, 0x00, true);
  Tui::Window dialog = con.OpenWindow(left, top, 22, 4, attr.panel, true);
  const IOLib::KeyBar keyBar(kYesNoKeys, kYesNoZones, {dialog, 2, 0});
  auto showYesNoKeyBar = [&] {
    con.SetAttr(dialog, 0, 0, 21, attr.keyBar);
    keyBar.Draw(d.tk, attr.keyBar, attr.keyBarHot);
  };
  showYesNoKeyBar();
  con.GotoXY(dialog, 2, 2);
  d.tk.WriteText(dialog, "Delete This Entry?", attr.panel);

  Browser::ShowPointer(d);
  if (mouse) Browser::NotePointer(d);

  int lit = 0;
  int key = Keys::kNone;
  do {
    const Browser::PointerPass pass = Browser::PollKeyAndPointer(d);
    key = pass.key;
    if (!mouse) continue;

    const int zone = keyBar.ZoneUnder(con, pass.column, pass.row);
    if (zone != lit) {
      showYesNoKeyBar();
      keyBar.Light(con, zone, attr.keyPress);
      lit = zone;
    }
    if (pass.left && zone != 0) key = keyBar.Key(zone);
  } while (key == Keys::kNone);
  if (mouse) Browser::WaitForButtonRelease(d);

  Browser::HidePointer(d);
  con.CloseWindow(dialog);
  con.CloseWindow(shadow);
  return key < Keys::kExtended && PasFun::UpperChar(static_cast<char>(key)) == 'Y';
}

void DeleteHighlighted(Lor19::App& app, LorLib::DatabaseFile& file, const LorLib::Entry& chosen) {
  Lor19::TopicLevel& level = app.st.path.Current();
  const std::uint32_t index = level.current.Get();
  std::string_view message;
  if (!BeginChange(app, file, false)) {
    message = file.result == FileSys2::fileNotFound ? kNoLongerThere : kPermissionDenied;
  } else if (const std::uint32_t at = PlaceOf(app, file, index, chosen); at == 0) {
    message = kNoLongerThere;
  } else {
    const std::uint32_t countBefore = file.count;
    // The only entry stays when its file cannot be removed; any other when a
    // transfer failed.
    const LorLib::ChangeResult change = app.db.DeleteEntry(file, at);
    if (change != LorLib::ChangeResult::kDone) {
      message = countBefore == 1 || change != LorLib::ChangeResult::kWriteFailed ? kPermissionDenied
                                                                                 : kWriteError;
    }
  }
  EndChange(app, file);
  // The bar stays on the list: on the entry that followed, or on the new last.
  if (index > file.count && index > 1) {
    level.current.Set(file.count > 1 ? file.count : 1);
  }
  if (!message.empty()) MessageBox(app, message);
}

}  // namespace Entries
