#include "browser/browser_loop.h"

#include "browser/find_box.h"
#include "browser/list_view.h"
#include "browser/mouse.h"
#include "browser/ranked.h"
#include "browser/screen.h"
#include "db/dos_machine.h"
#include "db/filelib2.h"
#include "entries/changes.h"
#include "entries/entry_form.h"
#include "entries/message_box.h"
#include "entries/open_entry.h"
#include "entries/program_words.h"
#include "entries/search.h"
#include "tui/keys.h"

namespace Browser {

namespace {

constexpr std::string_view kRefused = "I Can't Let You Do That";

// Which way the inner loop ends for the level on screen: it goes on, goes
// back a level (leaving Lor at the top level), leaves Lor, or shows the level
// the path now leads to (a topic entered, or the find box's landing).
enum class LevelExit { kStay, kBack, kExit, kDescend };

class Loop {
 public:
  explicit Loop(Lor19::App& app) : app_(app), st_(app.st) {}

  void Run();

 private:
  // The level on screen; its record keeps the bar's position.
  Lor19::TopicLevel& Level() { return st_.path.Current(); }
  std::uint32_t Count() const { return session_.file.count; }
  // The rows the list box shows on this screen.
  std::uint32_t Rows() const { return Layout(app_.con).rows; }
  void DrawListTitleBox() {
    const ListLayout l = Layout(app_.con);
    DrawTitleBox(app_, l.columns, static_cast<int>(l.rows), Level().topic.name.View());
  }

  void ShowLevel();
  // Acts on what the reader read: a key, or what the mouse did on the list.
  void Act(const ListInput& input);
  void ActOnKey(int key);
  // The terminal was resized: the screen is built again at its size, the bar
  // on the same entry and as many of the same rows shown as fit.
  void Resize();
  // The row menu of a right click: the bar goes to the entry clicked first,
  // as a left click would take it (without opening it), and the menu offers
  // what that entry allows; below the last entry the bar stays. The key of
  // the item chosen, or Keys::kNone.
  int RowMenu(const ListInput& input);
  // A key pressed shows on the key bar: the zone whose click gives key lights.
  void KeyPressFeedback(int key);
  void RedrawRowsAndBar() {
    DrawRows(app_, session_);
    MoveHighlight(app_, session_, 0);
  }
  // After an add or an amend: another program may have shortened the list
  // meanwhile, so the bar is kept on it and the rows past its end cleared.
  void RedrawAfterChange(std::uint32_t countBefore);

  void Open();
  void FileNotFound(std::string_view dosPath);
  void Descend();
  // The find box: lands on a result, gives up, or leaves Lor.
  void Find();
  // Tears the screen down, runs the command, and builds the screen again
  // when the command ran here (with TEMP set the program ends in the run).
  void RunWithScreenDown(std::string_view path, std::string_view description,
                         std::string_view commandTemplate, Entries::Expansion expansion,
                         Dos::CommandKind kind = Dos::CommandKind::kViewer);
  // Under -v every change is refused with a message.
  bool Refused();
  void ReadHighlighted();
  void Add();
  void Amend();
  void Delete();
  void Edit();

  Lor19::App& app_;
  Lor19::ProgramState& st_;
  BrowserSession session_;
  LorLib::Entry before_;  // the entry as read, when amending
  ListReader reader_;
  LevelExit exit_ = LevelExit::kStay;
};

void Loop::Run() {
  for (;;) {
    Lor19::TopicLevel& level = Level();
    app_.db.Open(session_.file, level.databaseFileName.View(), LorLib::OpenMode::kRead);
    if (session_.file.result != FileSys2::fileOk) app_.fs.CloseFile(session_.file);
    DrawListTitleBox();
    if (NeedsReset(level.Position(), Count(), Rows())) {
      // A window kept at another screen size (a hand-off made in a terminal
      // of another size) is fitted to the rows shown; a bar beyond the list,
      // or records that no window describes, start the level again at its
      // first entry.
      const ListPosition p = level.Position();
      const bool sound = p.first >= 1 && p.first <= p.current && p.current <= Count();
      level.SetPosition(sound ? Refit(p, Count(), Rows()) : ListPosition{1, 1});
    }

    exit_ = LevelExit::kStay;
    ShowLevel();
    // How the command handed over before this start ended, once the screen
    // it was run from stands again.
    if (!st_.commandOutcome.Empty()) {
      Entries::MessageBox(app_, st_.commandOutcome.View());
      PasFun::ClearString(st_.commandOutcome);
    }
    while (exit_ == LevelExit::kStay) {
      LevelRows rows(app_, session_);
      Act(reader_.Read(app_, rows));
    }

    app_.fs.CloseFile(session_.file);
    // Climbing back shows the level above with its own remembered records,
    // so the bar stands on the topic that was entered.
    if (exit_ == LevelExit::kBack) {
      if (st_.path.depth == 0) return;
      --st_.path.depth;
    }
    if (exit_ == LevelExit::kExit) return;
  }
}

void Loop::ShowLevel() {
  app_.con.ClearWindow(app_.screen.list, app_.screen.attr.list);
  DrawRows(app_, session_);
  MoveHighlight(app_, session_, 0);
  DrawKeyBar(app_);
}

void Loop::Resize() {
  SetUpScreen(app_);
  OpenListDialog(app_, Level().topic.name.View());
  Level().SetPosition(Refit(Level().Position(), Count(), Rows()));
  ShowLevel();
}

void Loop::KeyPressFeedback(int key) {
  const IOLib::KeyBar keyBar = BrowserKeyBar(app_.screen.header);
  keyBar.Light(app_.con, keyBar.ZoneOfKey(key), app_.screen.attr.keyPress);
}

void Loop::Act(const ListInput& input) {
  LevelRows rows(app_, session_);
  switch (input.kind) {
    case ListInput::Kind::kKey:
      ActOnKey(input.key);
      break;
    case ListInput::Kind::kResized:
      Resize();
      reader_.Acted(app_);
      break;
    case ListInput::Kind::kRowMenu: {
      const int key = RowMenu(input);
      reader_.Acted(app_, key);
      if (key != Keys::kNone) ActOnKey(key);
      break;
    }
    default:
      // A row click, the wheel, a track click (or nothing) moves the bar.
      MoveInList(app_, rows, input);
      reader_.Acted(app_);
      break;
  }
}

int Loop::RowMenu(const ListInput& input) {
  LevelRows rows(app_, session_);
  const std::uint32_t count = Count();
  const ListPosition p = Level().Position();
  const std::uint32_t clicked = p.first + static_cast<std::uint32_t>(input.row);
  if (clicked <= count) {
    HidePointer(app_);
    app_.con.SetAttr(app_.screen.list, static_cast<int>(p.current - p.first), 0,
                     BarColumns(Layout(app_.con)) - 1, app_.screen.attr.list);
    rows.SetPosition({clicked, p.first});
    MoveHighlight(app_, rows, 0);
    ShowPointer(app_);
  }
  const int key = PopUpMenu(app_, input.cell.column, input.cell.row, count, rows.Buffer().Type());
  rows.DrawKeyBar();
  return key;
}

void Loop::ActOnKey(int key) {
  LevelRows rows(app_, session_);
  if (MoveInList(app_, rows, key)) return;
  switch (key) {
    case Keys::kEnter:
      Open();
      break;
    case Keys::kEsc:
    case Keys::kBackspace:
      exit_ = LevelExit::kBack;
      KeyPressFeedback(Keys::kEsc);
      break;
    case Keys::kAltX:
      exit_ = LevelExit::kExit;
      KeyPressFeedback(Keys::kAltX);
      break;
    case Keys::kF1:
    case Keys::kAltH:
      KeyPressFeedback(Keys::kF1);
      ShowHelpPage(app_);
      DrawKeyBar(app_);
      break;
    case '/':
    case Keys::kF3:
      Find();
      break;
    case Keys::kIns:
      Add();
      break;
    case Keys::kAltA:
      Amend();
      break;
    case Keys::kDel:
      Delete();
      break;
    case Keys::kAltE:
      Edit();
      break;
    default:
      // Row letters, upper case only, take the bar to their row as a click
      // there does.
      if (key >= 'A' && key <= 'P') {
        MoveInList(app_, rows, ListInput::RowClick(key - 'A'));
      }
      break;
  }
}

void Loop::Open() {
  using LorLib::Handling;
  if (Count() == 0) return;
  ReadHighlighted();
  // The rebuilt screen reads into the entry buffer: the command is a copy.
  const Entries::EntryCommand c =
      Entries::CommandFor(app_, session_.entry, Level().databaseFileName.View(),
                          LorLib::Opener::kBrowser, LorLib::Purpose::kView);
  switch (c.handling) {
    case Handling::kDescend:
      if (st_.path.depth < Lor19::kMaxDepth) {
        Descend();
      } else {
        Entries::MessageBox(app_, "Topics Are Nested Too Deeply");
      }
      return;
    case Handling::kOpenChecked:
      if (!FileLib2::FileExists(app_.fs, Entries::CheckedPath(c.file).View())) {
        FileNotFound(Entries::CheckedPath(c.file).View());
        return;
      }
      break;
    case Handling::kOpenUnchecked:
      break;
    default:
      Entries::MessageBox(app_, "Illegal Type!");
      return;
  }
  RunWithScreenDown(c.file, c.description, c.commandTemplate, c.expansion, c.kind);
}

// The box keeps its fixed words; the key bar line above it names the host
// path that was tried while the box is up.
void Loop::FileNotFound(std::string_view dosPath) {
  const Lor19::ScreenState& s = app_.screen;
  std::string shown = Entries::ShownHostPath(app_.host, dosPath);
  const std::size_t room = static_cast<std::size_t>(app_.con.Cols() - 2);
  if (shown.size() > room) shown = "..." + shown.substr(shown.size() - (room - 3));
  shown.resize(room, ' ');
  app_.con.GotoXY(s.header, 1, 1);
  app_.tk.WriteText(s.header, shown, s.attr.keyBar);
  Entries::MessageBox(app_, "File Not Found");
  DrawKeyBar(app_);
}

void Loop::Find() {
  // Giving up leaves everything as it was, the entry buffer included (a new
  // entry takes its Type).
  const LorLib::Entry buffer = session_.entry;
  const bool held = session_.entryHeld;
  switch (FindBox(app_)) {
    case FindOutcome::kLanded:
      // The level the path now leads to is shown afresh.
      exit_ = LevelExit::kDescend;
      break;
    case FindOutcome::kExit:
      exit_ = LevelExit::kExit;
      break;
    case FindOutcome::kGaveUp:
      // A resize meanwhile built the screen again at another height.
      Level().SetPosition(Refit(Level().Position(), Count(), Rows()));
      // The results may have drawn a scroll bar and a label of their own.
      DrawListTitleBox();
      ShowLevel();
      ShowLastLabel(app_);
      session_.entry = buffer;
      session_.entryHeld = held;
      break;
  }
}

void Loop::Descend() {
  const Lor19::TopicLevel& parent = Level();
  Lor19::TopicLevel& child = st_.path.levels[st_.path.depth + 1];
  child.topic = session_.entry;
  child.databaseFileName.Assign(
      LorLib::EntryFilePath(session_.entry.file.View(), parent.databaseFileName.View()));
  child.SetPosition({1, 1});
  // Entering the machine's documents: drive M: is checked again, and a stale
  // catalogue rebuilt in the background (the old one is shown meanwhile).
  if (Dos::Machine::OnMachineDrive(child.databaseFileName.View())) {
    Dos::Machine::Refresh(app_.host);
  }
  ++st_.path.depth;
  exit_ = LevelExit::kDescend;
}

void Loop::RunWithScreenDown(std::string_view path, std::string_view description,
                             std::string_view commandTemplate, Entries::Expansion expansion,
                             Dos::CommandKind kind) {
  CloseDialog(app_);
  CloseScreen(app_);
  // The entry the find box landed on by a word of its text: the viewer is
  // told the word (LOR_FIND), so that it can open the page at it.
  const Lor19::FindMemory& find = app_.find;
  const bool found = find.landed && !find.word.empty() && st_.path.depth == find.depth &&
                     Level().current.Get() == find.record;
  const std::optional<std::string> before = app_.host.Env("LOR_FIND");
  if (found) app_.host.SetEnv("LOR_FIND", app_.host.HostText(find.word));
  const std::string outcome =
      Entries::RunEntryCommand(app_, path, description, commandTemplate, expansion, kind);
  if (found) app_.host.SetEnv("LOR_FIND", before);

  // The terminal may have another size now: the window is fitted to it.
  SetUpScreen(app_);
  OpenListDialog(app_, Level().topic.name.View());
  Level().SetPosition(Refit(Level().Position(), Count(), Rows()));
  DrawRows(app_, session_);
  DrawKeyBar(app_);
  MoveHighlight(app_, session_, 0);
  if (!outcome.empty()) Entries::MessageBox(app_, outcome);
}

void Loop::RedrawAfterChange(std::uint32_t countBefore) {
  if (Count() < countBefore) {
    if (NeedsReset(Level().Position(), Count(), Rows())) {
      Level().SetPosition(Count() > 0 ? LastPage(Count(), Rows()) : ListPosition{1, 1});
    }
    if (countBefore > Rows() && Count() <= Rows()) DrawListTitleBox();
    app_.con.ClearWindow(app_.screen.list, app_.screen.attr.list);
  }
  RedrawRowsAndBar();
}

bool Loop::Refused() {
  if (st_.changesAllowed) return false;
  Entries::MessageBox(app_, kRefused);
  return true;
}

void Loop::ReadHighlighted() {
  app_.db.ReadEntry(session_.file, Level().current.Get(), session_.entry);
  session_.entryHeld = true;
}

void Loop::Add() {
  if (Refused()) return;
  if (Count() >= kMaxEntries) {
    Entries::MessageBox(app_, "Max Number Of Entries Reached");
    return;
  }
  LorLib::Entry& entry = session_.entry;
  entry.name.Assign("");
  entry.file.Assign("");
  entry.description.Assign("");
  // A new entry starts as a Topic at the root; deeper down it takes the Type
  // the buffer holds, a Topic there becoming a Lor Page.
  if (st_.path.depth == 0 || !session_.entryHeld) {
    entry.SetType(LorLib::kTopic);
  } else if (entry.Type() == LorLib::kTopic) {
    entry.SetType(LorLib::kLorPage);
  }
  const bool accepted = Entries::EntryForm(app_, entry);
  session_.entryHeld = true;
  if (accepted) {
    const std::uint32_t countBefore = Count();
    Entries::AddToTopic(app_, session_.file, entry);
    RedrawAfterChange(countBefore);
  } else {
    Entries::MessageBox(app_, "Item NOT Added");
  }
  DrawKeyBar(app_);
}

void Loop::Amend() {
  if (Refused()) return;
  if (Count() == 0) return;
  ReadHighlighted();
  // A stale list (another program changed the file): the form opens on the
  // entry the bar shows, which the amend then finds by its Name.
  if (!Entries::SameName(session_.entry.name.View(), session_.highlighted.name.View())) {
    session_.entry = session_.highlighted;
  }
  before_ = session_.entry;
  if (Entries::EntryForm(app_, session_.entry)) {
    const std::uint32_t countBefore = Count();
    Entries::AmendInTopic(app_, session_.file, before_, session_.entry);
    RedrawAfterChange(countBefore);
  } else {
    Entries::MessageBox(app_, "Item NOT Altered");
  }
  DrawKeyBar(app_);
}

void Loop::Delete() {
  if (Refused()) return;
  if (Count() == 0) return;
  if (Entries::ConfirmDelete(app_)) {
    const bool scrolled = Count() > Rows();
    Entries::DeleteHighlighted(app_, session_.file, session_.highlighted);
    // A list that no longer scrolls loses its scroll bar: the box edge under
    // it is drawn again, or the arrows and thumb would stay on screen.
    if (scrolled && Count() <= Rows()) DrawListTitleBox();
    // Deleting the last entry moves the bar up; when that leaves it above the
    // window's first row (a scrolled list deleted from its end), the window
    // follows, so no row past the end of the list is drawn.
    ListPosition p = Level().Position();
    if (p.current < p.first) {
      p.first = p.current;
      Level().SetPosition(p);
    }
    app_.con.ClearWindow(app_.screen.list, app_.screen.attr.list);
    RedrawRowsAndBar();
  } else {
    Entries::MessageBox(app_, "Item NOT Deleted");
  }
  DrawKeyBar(app_);
}

void Loop::Edit() {
  if (Refused()) return;
  if (Count() == 0) return;
  ReadHighlighted();
  // Only text pages are edited, and without an existence test: the editor
  // may create the page.
  const Entries::EntryCommand c =
      Entries::CommandFor(app_, session_.entry, Level().databaseFileName.View(),
                          LorLib::Opener::kBrowser, LorLib::Purpose::kEdit);
  if (c.handling != LorLib::Handling::kOpenUnchecked) return;
  // The page is about to change: the next find refreshes the index first
  // (marked now, as a hand-off ends this program before the editor runs).
  MarkCatalogueIndexStale(app_);
  RunWithScreenDown(c.file, c.description, c.commandTemplate, c.expansion, c.kind);
  DrawKeyBar(app_);
}

}  // namespace

void BrowserLoop(Lor19::App& app) {
  Loop loop(app);
  loop.Run();
}

}  // namespace Browser
