// The entry form: four hot keys (or the mouse) pick a field to edit with the
// line editor, Alt T cycles the Type, Enter accepts and Esc gives up.
#include "entries/entry_form.h"

#include <string>
#include <string_view>

#include "browser/mouse.h"
#include "browser/screen.h"
#include "db/entry_types.h"
#include "db/pasfun.h"
#include "tui/key_bar.h"
#include "tui/keys.h"

namespace Entries {

namespace {

// The form's column and row 0 on the 80 x 25 screen; a larger screen
// centres that screen's area, the form with it.
constexpr int kFormLeft = 6;
constexpr int kFormTop = 6;
constexpr int kFormWidth = 68;
constexpr int kFormHeight = 13;

// The form's key bar, on its top edge from its second column.
constexpr std::string_view kFormKeys =
    " @N : Name  @F : File  @D : Desc  @T : Type  {ESC} : Abort  {Enter} : Done ";
constexpr IOLib::KeyBar::Zone kFormZones[] = {
    {" N : Name ", Keys::kAltN}, {" F : File ", Keys::kAltF},   {" D : Desc ", Keys::kAltD},
    {" T : Type ", Keys::kAltT}, {" ESC : Abort ", Keys::kEsc}, {" Enter : Done ", Keys::kEnter},
};

// Value rows of the fields, in form coordinates.
constexpr int kNameRow = 2;
constexpr int kFileRow = 5;
constexpr int kDescriptionRow = 8;
constexpr int kTypeRow = 11;
constexpr int kTypeLabelColumn = 43;

// A held left button on a field's value row (of the form) selects that field.
int FieldKeyAt(int formRow) {
  switch (formRow) {
    case kNameRow:
      return Keys::kAltN;
    case kFileRow:
      return Keys::kAltF;
    case kDescriptionRow:
      return Keys::kAltD;
    case kTypeRow:
      return Keys::kAltT;
    default:
      return Keys::kNone;
  }
}

// The fields in the order Tab visits them.
enum Field { kNoField = -1, kName = 0, kFile, kDescription, kType, kFieldCount };

Field FieldOfKey(int key) {
  switch (key) {
    case Keys::kAltN:
      return kName;
    case Keys::kAltF:
      return kFile;
    case Keys::kAltD:
      return kDescription;
    case Keys::kAltT:
      return kType;
    default:
      return kNoField;
  }
}

// Tab goes on from the field last chosen (from none, to the Name) and Shift
// Tab back, round the four fields.
Field NextField(Field from, int key) {
  if (from == kNoField) return key == Keys::kShiftTab ? kType : kName;
  const int step = key == Keys::kShiftTab ? kFieldCount - 1 : 1;
  return static_cast<Field>((from + step) % kFieldCount);
}

bool IsPrintable(int key) {
  return key >= 32 && key < Keys::kExtended && key != 127;
}

struct Form {
  Lor19::Display d;
  Tui::Window window = 0;
  LorLib::Entry& entry;
  Field chosen = kNoField;  // the field last edited or marked

  const Lor19::Attributes& Attr() const { return d.screen.attr; }

  IOLib::KeyBar KeyBar() const { return IOLib::KeyBar(kFormKeys, kFormZones, {window, 1, 0}); }

  void ShowFormKeyBar() {
    d.con.SetAttr(window, 0, 0, kFormWidth - 1, Attr().keyBar);
    KeyBar().Draw(d.tk, Attr().keyBar, Attr().keyBarHot);
  }

  void LightZone(int zone) { KeyBar().Light(d.con, zone, Attr().keyPress); }

  // A Type no row holds cannot be shown or stored sensibly: it becomes Topic.
  void ShowFormTypeLabel() {
    if (!LorLib::KnownType(entry.Type())) entry.SetType(LorLib::kTopic);
    d.con.GotoXY(window, kTypeLabelColumn, kTypeRow);
    d.tk.WriteText(window, Browser::TypeLabel(entry.Type()), Attr().panel);
  }

  void WriteValue(int row, std::string_view value) {
    d.con.GotoXY(window, 2, row);
    d.tk.WriteText(window, value, Attr().panel);
  }

  void DrawField(int top, std::string_view label, std::string_view value) {
    Browser::DrawBox(d, window, 0, top, kFormWidth, 3, Attr().panelDark, Attr().panelBright);
    d.con.GotoXY(window, 2, top);
    d.tk.WriteText(window, label, Attr().panelBright);
    WriteValue(top + 1, value);
  }

  // Edits one text field in place. Typing stops one character short of its
  // array (Name 14, File 63, Description 40), but the editor works on the
  // whole array: a longer value written by another program comes back whole
  // when the user leaves it, and an end is written only when the text is
  // shorter than the array. Gives the key that ended the editing (Enter, Tab
  // or Shift Tab).
  template <std::size_t N>
  int EditField(int row, PasFun::Str<N>& field, bool trimWords) {
    static_assert(N >= 2);
    d.con.GotoXY(window, 1, row);
    d.tk.WriteSpaces(window, 66, Attr().highlight);
    d.con.GotoXY(window, 2, row);
    const int end = d.tk.ReadField(window, field.c, N, N - 1, Attr().highlight, true);
    d.con.GotoXY(window, 1, row);
    d.tk.WriteSpaces(window, 66, Attr().panel);
    if (trimWords) KeepTwoWords(field);
    WriteValue(row, field.View());
    return end;
  }

  // Edits the field chosen (the Type steps on); a field left by Tab or Shift
  // Tab hands over to the next or the previous, until one is left by Enter.
  void Choose(Field field) {
    for (;;) {
      chosen = field;
      int end = Keys::kEnter;
      switch (field) {
        case kName:
          end = EditField(kNameRow, entry.name, true);
          break;
        case kFile:
          // Kept as typed: on this host the case of a path names another file.
          end = EditField(kFileRow, entry.file, true);
          break;
        case kDescription:
          end = EditField(kDescriptionRow, entry.description, false);
          break;
        case kType: {
          entry.SetType(LorLib::NextType(entry.Type()));
          ShowFormTypeLabel();
          break;
        }
        default:
          return;
      }
      if (end == Keys::kEnter) return;
      field = NextField(field, end);
      // Tab onto the Type only marks it; Alt T and clicks change it.
      if (field == kType) {
        chosen = kType;
        return;
      }
    }
  }

  bool Empty() const {
    return entry.name.Empty() && entry.file.Empty() && entry.description.Empty();
  }

  // The first two words joined by one blank; words after the second go.
  template <std::size_t N>
  static void KeepTwoWords(PasFun::Str<N>& field) {
    PasFun::Str<N> rest = field;
    PasFun::Str<N> first;
    PasFun::Str<N> second;
    PasFun::TakeFirstWord(rest, first);
    PasFun::TakeFirstWord(rest, second);
    field = first;
    if (!second.Empty()) {
      field.Append(" ");
      field.Append(second.View());
    }
  }
};

bool SameFields(const LorLib::Entry& a, const LorLib::Entry& b) {
  return a.description.View() == b.description.View() && a.name.View() == b.name.View() &&
         a.file.View() == b.file.View() && a.Type() == b.Type();
}

}  // namespace

bool EntryForm(Lor19::Display d, LorLib::Entry& entry) {
  Tui::Console& con = d.con;
  const Lor19::Attributes& attr = d.screen.attr;
  const bool mouse = d.pointer.present;

  con.SetAttr(d.screen.header, 1, 0, con.Cols() - 1, attr.dimmedKeyBar);
  const int formLeft = Browser::StageLeft(con) + kFormLeft, top = Browser::StageTop(con) + kFormTop;
  Tui::Window shadow = con.OpenWindow(formLeft + 2, top + 1, kFormWidth, kFormHeight, 0x00, true);
  Form form{d, con.OpenWindow(formLeft, top, kFormWidth, kFormHeight, attr.panel, true), entry};
  const LorLib::Entry start = entry;

  form.ShowFormKeyBar();
  form.DrawField(1, " Name ", entry.name.View());
  form.DrawField(4, " File ", entry.file.View());
  form.DrawField(7, " Description ", entry.description.View());
  Browser::DrawBox(d, form.window, 41, 10, 27, 3, attr.panelDark, attr.panelBright);
  con.GotoXY(form.window, 43, 10);
  d.tk.WriteText(form.window, " Type ", attr.panelBright);
  form.ShowFormTypeLabel();
  int hover = 0;

  for (;;) {
    Browser::ShowPointer(d);
    if (mouse) Browser::NotePointer(d);

    int key = Keys::kNone;
    do {
      const Browser::PointerPass pass = Browser::PollKeyAndPointer(d);
      key = pass.key;
      if (!mouse) continue;

      const int col = pass.column;
      const int row = pass.row;
      const bool left = pass.left;
      const IOLib::KeyBar keyBar = form.KeyBar();
      if (row == top && !d.pointer.hiddenByTyping) {
        const int zone = keyBar.ZoneUnder(d.con, col, row);
        if (zone != hover) {
          if (zone != 0) {
            Browser::HidePointer(d);
            form.ShowFormKeyBar();
            form.LightZone(zone);
            Browser::ShowPointer(d);
          } else {
            form.ShowFormKeyBar();
          }
          hover = zone;
        }
        if (left && zone != 0) key = keyBar.Key(zone);
      } else if (left && col >= formLeft && col <= formLeft + kFormWidth) {
        const int fieldKey = FieldKeyAt(row - top);
        if (fieldKey != Keys::kNone) key = fieldKey;
      } else if (hover != 0) {
        form.ShowFormKeyBar();
        hover = 0;
      }
    } while (key == Keys::kNone);

    Browser::HidePointer(d);
    if (mouse) Browser::WaitForButtonRelease(d);

    switch (key) {
      case Keys::kEsc:
      case Keys::kEnter: {
        con.CloseWindow(form.window);
        con.CloseWindow(shadow);
        Browser::DrawKeyBar(d);
        return key == Keys::kEnter && !SameFields(entry, start);
      }
      case Keys::kTab:
      case Keys::kShiftTab: {
        // Tab onto the Type only marks it; Alt T and clicks change it.
        const Field next = NextField(form.chosen, key);
        if (next == kType) {
          form.chosen = kType;
        } else {
          form.Choose(next);
        }
        break;
      }
      default:
        if (FieldOfKey(key) != kNoField) {
          form.Choose(FieldOfKey(key));
        } else if (IsPrintable(key) && form.Empty()) {
          // The empty form that Insert opens takes typing as the Name's.
          entry.name.c[0] = static_cast<char>(key);
          form.Choose(kName);
        }
        break;
    }
  }
}

}  // namespace Entries
