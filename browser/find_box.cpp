#include "browser/find_box.h"

#include <string>

#include "browser/find.h"
#include "browser/list_view.h"
#include "browser/screen.h"
#include "tui/iolib.h"
#include "tui/keys.h"

namespace Browser {

namespace {

constexpr int kFieldWidth = 40;
// Records walked between two looks at the keyboard (well under a millisecond
// over a catalogue in the page cache).
constexpr std::uint32_t kSlice = 2048;
// Slices between two frames while a walk goes on (a few milliseconds).
constexpr unsigned kSlicesPerFrame = 8;

// The box takes the dialog's lower edge, its shadow row and the row below,
// screen rows 21..24, so that all sixteen rows of the list stay in view: the
// dialog's raised frame runs on down to a bottom edge of its own, and the
// sunken box of the field, titled on its top edge, hangs under the list's
// box, whose bottom edge becomes the top edge of this one.
constexpr int kBoxLeft = 7;
constexpr int kBoxTop = 21;
constexpr int kBoxWidth = 66;
constexpr int kBoxHeight = 4;
constexpr int kFieldColumn = 4;  // box columns: screen column 11, under the Names
constexpr int kFieldRow = 1;
constexpr int kCountLeft = 45;  // the count, right-aligned in box columns 45..61
constexpr int kCountWidth = 17;

class Box final : public ListRows {
 public:
  explicit Box(Lor19::App& app) : app_(app), finder_(app) {}

  FindOutcome Run();

  std::uint32_t Count() override { return finder_.Count(); }
  ListPosition Position() override { return position_; }
  void SetPosition(ListPosition p) override { position_ = p; }
  const LorLib::Entry& Read(std::uint32_t n) override {
    finder_.Read(finder_.Place(n), buffer_);
    return buffer_;
  }
  void Highlighted(const LorLib::Entry&) override { ShowPath(); }
  const LorLib::Entry& Buffer() override { return buffer_; }
  void DrawKeyBar() override {
    Browser::DrawKeyBar(app_);
    ShowPath();
  }

 private:
  void Open();
  void Close();
  void Put(int col, int row, char ch, std::uint8_t attr);
  void Restart();
  // The rows, the bar and the count as the results stand now.
  void Show();
  // The same after the walk found more: the rows only when the page shown
  // may have changed (rows after the Name matches move down as more Names
  // come in, and a page not yet full fills).
  void ShowMore();
  void DrawCount();
  // The highlighted result's topic path in the key bar's label.
  void ShowPath();
  void RowClicked(int row);

  Lor19::App& app_;
  Finder finder_;
  ListPosition position_;
  LorLib::Entry buffer_;
  PasFun::Str<kFieldWidth> text_;
  Tui::Window box_ = 0;
  Tui::Window shadow_ = 0;
  // What the screen shows: a count, of a walk finished or not, or nothing yet.
  std::uint32_t shownCount_ = 0;
  std::uint32_t shownNames_ = 0;
  bool shownFinished_ = false;
  bool stale_ = true;
};

void Box::Put(int col, int row, char ch, std::uint8_t attr) {
  app_.con.GotoXY(box_, col, row);
  app_.tk.WriteText(box_, std::string_view(&ch, 1), attr);
}

void Box::Open() {
  const Lor19::Attributes& a = app_.screen.attr;
  // The dialog's shadow ends on row 23; beside the new bottom edge it goes on.
  shadow_ = app_.con.OpenWindow(kBoxLeft + kBoxWidth, kBoxTop + kBoxHeight - 1, 2, 1, 0x00, true);
  box_ = app_.con.OpenWindow(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight, a.list, true);
  const int right = kBoxWidth - 1, bottom = kBoxHeight - 1;
  for (int row = 0; row < bottom; ++row) {
    Put(0, row, '\xB3', a.frameBright);
    Put(right, row, '\xB3', a.frameDark);
  }
  Put(0, bottom, '\xC0', a.frameBright);
  for (int col = 1; col < right; ++col) Put(col, bottom, '\xC4', a.frameDark);
  Put(right, bottom, '\xD9', a.frameDark);

  DrawBox(app_, box_, 2, 0, kBoxWidth - 4, 3, a.frameDark, a.frameBright);
  Put(2, 0, '\xC3', a.frameDark);
  Put(kBoxWidth - 3, 0, '\xB4', a.frameBright);
  app_.con.GotoXY(box_, 4, 0);
  app_.tk.WriteText(box_, " ", a.list);
  app_.tk.WriteText(box_, "Find", a.frameDark);
  app_.tk.WriteText(box_, " ", a.list);
}

void Box::Close() {
  app_.con.CloseWindow(box_);
  app_.con.CloseWindow(shadow_);
}

void Box::Restart() {
  finder_.Start(text_.View());
  position_ = {1, 1};
  stale_ = true;
}

void Box::Show() {
  const std::uint32_t count = Count();
  app_.con.ClearWindow(app_.screen.list, app_.screen.attr.list);
  if (count <= kListRows) EraseScrollBar(app_);
  if (count == 0) {
    ShowPath();
  } else {
    DrawRows(app_, *this);
    MoveHighlight(app_, *this, 0);
  }
  DrawCount();
  shownCount_ = count;
  shownNames_ = finder_.NameCount();
  shownFinished_ = finder_.Finished();
  stale_ = false;
}

void Box::ShowMore() {
  if (position_.first + (kListRows - 1) > shownNames_) {
    Show();
    return;
  }
  DrawScrollBar(app_, *this);
  DrawCount();
  shownCount_ = Count();
  shownNames_ = finder_.NameCount();
}

void Box::DrawCount() {
  std::string count = std::to_string(Count());
  if (!finder_.Finished()) {
    count = "Finding " + count;
  } else {
    count += finder_.More() ? "+ Found" : " Found";
  }
  count.insert(0, static_cast<std::size_t>(kCountWidth) - count.size(), ' ');
  app_.con.GotoXY(box_, kCountLeft, kFieldRow);
  app_.tk.WriteText(box_, count, app_.screen.attr.list);
}

void Box::ShowPath() {
  ShowLabel(app_, Count() == 0 ? "" : finder_.PathOf(finder_.Place(position_.current)));
}

void Box::RowClicked(int row) {
  const std::uint32_t n = position_.first + static_cast<std::uint32_t>(row);
  if (n > Count()) return;
  app_.con.SetAttr(app_.screen.list, static_cast<int>(position_.current - position_.first), 0,
                   kListColumns - 1, app_.screen.attr.list);
  position_.current = n;
  MoveHighlight(app_, *this, 0);
}

FindOutcome Box::Run() {
  Open();
  app_.con.GotoXY(box_, kFieldColumn, kFieldRow);
  IOLib::LineEditor field(app_.tk, box_, text_.c, kFieldWidth, app_.screen.attr.list);
  field.Draw();
  Restart();

  ListReader how(true);
  unsigned slices = 0;
  FindOutcome outcome = FindOutcome::kGaveUp;
  for (;;) {
    if (!finder_.Finished()) {
      finder_.Step(kSlice);
      ++slices;
    }
    if (stale_ || finder_.Finished() != shownFinished_) {
      Show();
    } else if (Count() != shownCount_) {
      ShowMore();
    }
    // A long walk shows what it has found every few slices; the frame of a
    // finished walk goes out as the key reader waits.
    if (!finder_.Finished() && slices % kSlicesPerFrame == 0) app_.con.Flush();
    how.wait = finder_.Finished();
    const ListInput input = how.Read(app_, *this);
    if (input.kind == ListInput::Kind::kRowClick) {
      RowClicked(input.row);
      continue;
    }
    if (input.kind != ListInput::Kind::kKey) {
      // The wheel and the scroll track move the bar.
      MoveInList(app_, *this, input);
      how.Acted(app_);
      continue;
    }
    const int key = input.key;
    if (key == Keys::kNone || key == Keys::kF3) continue;
    if (key == Keys::kEnter) {
      if (Count() == 0) continue;
      finder_.LandOn(finder_.Place(position_.current));
      outcome = FindOutcome::kLanded;
      break;
    }
    if (key == Keys::kEsc) break;
    if (key == Keys::kAltX) {
      outcome = FindOutcome::kExit;
      break;
    }
    if (key == Keys::kF1 || key == Keys::kAltH) {
      app_.con.HideCursor();
      ShowHelpPage(app_);
      DrawKeyBar();
      field.Draw();
      continue;
    }
    if (MoveInList(app_, *this, key)) continue;
    // Everything else is the field's: Insert and Delete edit the text there,
    // and the keys of changes (Alt A, Alt E) are ignored, as the editor
    // ignores every extended key it does not know.
    const std::string before(field.Text());
    field.Act(key);
    if (field.Text() != before) {
      Restart();
      slices = 0;
    }
    field.Draw();
  }
  field.Finish();
  Close();
  return outcome;
}

}  // namespace

FindOutcome FindBox(Lor19::App& app) {
  Box box(app);
  return box.Run();
}

}  // namespace Browser
