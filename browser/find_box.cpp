#include "browser/find_box.h"

#include <optional>
#include <string>

#include "browser/find.h"
#include "browser/list_view.h"
#include "browser/ranked.h"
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
// The box over the dialog's bottom edge: on the 80 x 25 screen at (7, 21),
// 66 wide; on a larger one as wide as the dialog, on its last rows.
constexpr int kBoxLeft = 7;
constexpr int kBoxHeight = 4;
int BoxTop(const Tui::Console& con) {
  return con.Rows() - kBoxHeight;
}
int BoxWidth(const Tui::Console& con) {
  return con.Cols() - 2 * kBoxLeft;
}
constexpr int kFieldColumn = 4;  // box columns: screen column 11, under the Names
constexpr int kFieldRow = 1;
// The count, right-aligned in box columns 45..61 of the 66-wide box; the
// same distance from the right edge of a wider one.
int CountLeft(const Tui::Console& con) {
  return BoxWidth(con) - 21;
}
constexpr int kCountWidth = 17;

// The most results the ranked find keeps for one text.
constexpr std::size_t kRankedResults = 1000;

class Box final : public ListRows {
 public:
  explicit Box(Lor19::App& app) : app_(app), finder_(app), index_(OpenCatalogueIndex(app, true)) {
    if (index_.index) ranked_ = std::make_unique<RankedFind>(app, index_);
    under_ = PathKey(app);
  }

  FindOutcome Run();

  std::uint32_t Count() override { return Ranked() ? ranked_->Count() : finder_.Count(); }
  ListPosition Position() override { return position_; }
  void SetPosition(ListPosition p) override { position_ = p; }
  const LorLib::Entry& Read(std::uint32_t n) override {
    if (Ranked()) {
      ranked_->Read(n, buffer_);
    } else {
      finder_.Read(finder_.Place(n), buffer_);
    }
    return buffer_;
  }
  void Highlighted(const LorLib::Entry&) override { ShowPath(); }
  const LorLib::Entry& Buffer() override { return buffer_; }
  void DrawKeyBar() override {
    Browser::DrawKeyBar(app_);
    ShowPath();
  }
  // A wide list shows each result's topic path right of its Description.
  std::string FileShown(std::uint32_t n, const LorLib::Entry&) override { return PathOfResult(n); }

 private:
  void Open();
  void Close();
  // The terminal was resized: the screen is built again at its size with the
  // box over it, the bar on the same result.
  void Resize();
  // The topic path of result n, as the key bar's label shows it.
  std::string PathOfResult(std::uint32_t n) {
    if (Ranked()) return KeyPath(app_, ranked_->Hit(n).key);
    return finder_.PathOf(finder_.Place(n));
  }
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
  bool Finished() const { return Ranked() ? true : finder_.Finished(); }
  // The ranked find serves a text; an empty one lists every entry by the walk.
  bool Ranked() const { return ranked_ && !text_.Empty(); }
  void DrawTitle();
  // Enter: the topic path leads to the highlighted result.
  void Land();

  Lor19::App& app_;
  Finder finder_;
  CatalogueIndex index_;
  std::unique_ptr<RankedFind> ranked_;
  // The key of the topic the ranked find finds below; "" for the whole catalogue.
  std::string under_;
  // The key bar shows a result's matching line in place of its keys.
  bool lineShown_ = false;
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
  const int width = BoxWidth(app_.con), top = BoxTop(app_.con);
  shadow_ = app_.con.OpenWindow(kBoxLeft + width, top + kBoxHeight - 1, 2, 1, 0x00, true);
  box_ = app_.con.OpenWindow(kBoxLeft, top, width, kBoxHeight, a.list, true);
  const int right = width - 1, bottom = kBoxHeight - 1;
  for (int row = 0; row < bottom; ++row) {
    Put(0, row, '\xB3', a.frameBright);
    Put(right, row, '\xB3', a.frameDark);
  }
  Put(0, bottom, '\xC0', a.frameBright);
  for (int col = 1; col < right; ++col) Put(col, bottom, '\xC4', a.frameDark);
  Put(right, bottom, '\xD9', a.frameDark);

  DrawBox(app_, box_, 2, 0, width - 4, 3, a.frameDark, a.frameBright);
  Put(2, 0, '\xC3', a.frameDark);
  Put(width - 3, 0, '\xB4', a.frameBright);
  DrawTitle();
  if (!ranked_ && index_.refreshing) {
    // The walk serves meanwhile; the frame says why it is not ranked.
    static constexpr std::string_view kNotReady = " Index not ready ";
    app_.con.GotoXY(box_, width - 4 - static_cast<int>(kNotReady.size()), bottom - 1);
    app_.tk.WriteText(box_, kNotReady, a.frameBright);
  }
}

void Box::DrawTitle() {
  const Lor19::Attributes& a = app_.screen.attr;
  // The sunken box's top edge, then its title on it.
  for (int col = 3; col < BoxWidth(app_.con) - 3; ++col) Put(col, 0, '\xC4', a.frameDark);
  std::string title = "Find";
  if (!under_.empty()) {
    title += " in ";
    title += app_.st.path.Current().topic.name.View();
  }
  app_.con.GotoXY(box_, 4, 0);
  app_.tk.WriteText(box_, " ", a.list);
  app_.tk.WriteText(box_, title, a.frameDark);
  app_.tk.WriteText(box_, " ", a.list);
}

void Box::Resize() {
  SetUpScreen(app_);
  OpenListDialog(app_, app_.st.path.Current().topic.name.View());
  Browser::DrawKeyBar(app_);
  Open();
  position_ = Refit(position_, Count(), Layout(app_.con).rows);
  stale_ = true;
}

void Box::Close() {
  app_.con.CloseWindow(box_);
  app_.con.CloseWindow(shadow_);
}

void Box::Restart() {
  if (Ranked()) {
    ranked_->Start(text_.View(), under_, kRankedResults);
  } else {
    finder_.Start(text_.View());
  }
  position_ = {1, 1};
  stale_ = true;
}

void Box::Show() {
  const std::uint32_t count = Count();
  app_.con.ClearWindow(app_.screen.list, app_.screen.attr.list);
  if (count <= Layout(app_.con).rows) EraseScrollBar(app_);
  if (count == 0) {
    ShowPath();
  } else {
    DrawRows(app_, *this);
    MoveHighlight(app_, *this, 0);
  }
  DrawCount();
  shownCount_ = count;
  shownNames_ = Ranked() ? count : finder_.NameCount();
  shownFinished_ = Finished();
  stale_ = false;
}

void Box::ShowMore() {
  if (position_.first + (Layout(app_.con).rows - 1) > shownNames_) {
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
  if (!Finished()) {
    count = "Finding " + count;
  } else if (Ranked()) {
    count += Count() >= kRankedResults ? "+ Found" : " Found";
  } else {
    count += finder_.More() ? "+ Found" : " Found";
  }
  count.insert(0, static_cast<std::size_t>(kCountWidth) - count.size(), ' ');
  app_.con.GotoXY(box_, CountLeft(app_.con), kFieldRow);
  app_.tk.WriteText(box_, count, app_.screen.attr.list);
}

void Box::ShowPath() {
  if (Ranked()) {
    const std::string line = Count() == 0 ? "" : ranked_->MatchLine(position_.current);
    if (!line.empty()) {
      // A result found by its text: the key bar line shows the line that
      // matched, cut to fit.
      Lor19::ScreenState& s = app_.screen;
      std::string shown(1, ' ');
      shown += app_.host.DosText(line);
      shown.resize(static_cast<std::size_t>(app_.con.Cols() - 1), ' ');
      app_.con.GotoXY(s.header, 1, 1);
      app_.tk.WriteText(s.header, shown, s.attr.keyBar);
      lineShown_ = true;
      return;
    }
    if (lineShown_) {
      lineShown_ = false;
      Browser::DrawKeyBar(app_);
    }
    ShowLabel(app_, Count() == 0 ? "" : KeyPath(app_, ranked_->Hit(position_.current).key));
    return;
  }
  ShowLabel(app_, Count() == 0 ? "" : finder_.PathOf(finder_.Place(position_.current)));
}

void Box::Land() {
  if (!Ranked()) {
    finder_.LandOn(finder_.Place(position_.current));
    app_.find = Lor19::FindMemory{};
    return;
  }
  Resolved place;
  if (!ranked_->ReadPlain(position_.current, place)) return;
  LandOn(app_, place);
  Lor19::FindMemory& m = app_.find;
  m.landed = true;
  m.text = std::string(text_.View());
  m.under = under_;
  m.result = position_.current;
  m.depth = app_.st.path.depth;
  m.record = app_.st.path.Current().current.Get();
  m.word.clear();
  if (ranked_->Hit(position_.current).tier == TextIndex::Tier::kText) {
    // The first typed word of three letters or more that the line holds.
    const std::string line = ranked_->MatchLine(position_.current);
    std::string lower;
    for (char c : line) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string word;
    for (char c : m.text + " ") {
      if (c != ' ') {
        word += c;
        continue;
      }
      std::string w;
      for (char k : word) w += static_cast<char>(std::tolower(static_cast<unsigned char>(k)));
      if (m.word.empty() && w.size() >= 3 &&
          lower.find(app_.host.HostText(w)) != std::string::npos) {
        m.word = word;
      }
      word.clear();
    }
  }
}

void Box::RowClicked(int row) {
  const std::uint32_t n = position_.first + static_cast<std::uint32_t>(row);
  if (n > Count()) return;
  app_.con.SetAttr(app_.screen.list, static_cast<int>(position_.current - position_.first), 0,
                   BarColumns(Layout(app_.con)) - 1, app_.screen.attr.list);
  position_.current = n;
  MoveHighlight(app_, *this, 0);
}

FindOutcome Box::Run() {
  // Opened again on the entry it landed on, the box shows that find again,
  // the bar on the result that was opened.
  std::uint32_t reopened = 0;
  const Lor19::FindMemory& memory = app_.find;
  if (ranked_ && memory.landed && memory.depth == app_.st.path.depth &&
      memory.record == app_.st.path.Current().current.Get()) {
    text_.Assign(memory.text);
    under_ = memory.under;
    reopened = memory.result;
  }
  Open();
  app_.con.GotoXY(box_, kFieldColumn, kFieldRow);
  // Made again over the same text when a resize opens the box anew.
  std::optional<IOLib::LineEditor> field;
  field.emplace(app_.tk, box_, text_.c, kFieldWidth, app_.screen.attr.list);
  field->Draw();
  Restart();
  if (reopened > 0 && reopened <= Count()) {
    const std::uint32_t rows = Layout(app_.con).rows;
    position_ = {reopened, reopened > rows ? reopened - rows / 2 : 1};
  }

  ListReader how(true);
  unsigned slices = 0;
  FindOutcome outcome = FindOutcome::kGaveUp;
  for (;;) {
    if (!Finished()) {
      finder_.Step(kSlice);
      ++slices;
    }
    if (stale_ || Finished() != shownFinished_) {
      Show();
    } else if (Count() != shownCount_) {
      ShowMore();
    }
    // A long walk shows what it has found every few slices; the frame of a
    // finished walk goes out as the key reader waits.
    if (!Finished() && slices % kSlicesPerFrame == 0) app_.con.Flush();
    if (app_.con.SizeChanged()) {
      Resize();
      app_.con.GotoXY(box_, kFieldColumn, kFieldRow);
      field.emplace(app_.tk, box_, text_.c, kFieldWidth, app_.screen.attr.list);
      field->Draw();
      continue;
    }
    how.wait = Finished();
    const ListInput input = how.Read(app_, *this);
    if (input.kind == ListInput::Kind::kResized) continue;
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
    if (key == Keys::kNone) continue;
    if (key == Keys::kF3 || key == Keys::kTab) {
      // Below a topic: the find widens to the whole catalogue.
      if (ranked_ && !under_.empty()) {
        under_.clear();
        DrawTitle();
        field->Draw();
        Restart();
      }
      continue;
    }
    if (key == Keys::kEnter) {
      if (Count() == 0) continue;
      Land();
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
      field->Draw();
      continue;
    }
    if (MoveInList(app_, *this, key)) continue;
    // Everything else is the field's: Insert and Delete edit the text there,
    // and the keys of changes (Alt A, Alt E) are ignored, as the editor
    // ignores every extended key it does not know.
    const std::string before(field->Text());
    field->Act(key);
    if (field->Text() != before) {
      Restart();
      slices = 0;
    }
    field->Draw();
  }
  field->Finish();
  if (lineShown_) Browser::DrawKeyBar(app_);
  Close();
  return outcome;
}

}  // namespace

FindOutcome FindBox(Lor19::App& app) {
  Box box(app);
  return box.Run();
}

}  // namespace Browser
