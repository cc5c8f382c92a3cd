/*
 * Prompts full screen for one line of text, starting from what the string already holds, and
 * writes the typed text back to it.
 */
#include "entries/search_dialog.h"

#include <string_view>

#include "browser/screen.h"
#include "entries/message_box.h"
#include "entries/search.h"

namespace Entries {

namespace {

constexpr int kFieldWidth = 40;

}  // namespace

void SearchDialog(Lor19::Display d, int mode, Lor19::Text128& string) {
  Browser::SetUpScreen(d);
  const Lor19::ScreenState& screen = d.screen;
  d.con.GotoXY(screen.header, 1, 1);
  d.tk.WriteText(screen.header, kSearchModeTexts[mode].dialogTitle, screen.attr.keyBar);

  Browser::OpenDialog(d, kFieldWidth, 1, "Search For");
  d.con.GotoXY(screen.list, 0, 0);
  // The field holds 40 characters; the string it fills holds 128.
  PasFun::Str<kFieldWidth> field(string.View());
  d.tk.ReadLine(screen.list, field, screen.attr.list);
  string.Assign(field.View());

  const bool given = PasFun::CountWords(string.View()) > 0;
  if (!given) MessageBox(d, "No Search String Given");
  Browser::CloseDialog(d);
  Browser::CloseScreen(d);
  // Ending the program comes last, so the dialog and the screen are closed on this path too, after
  // the message was shown over them.
  if (!given) Dos::EndProgram(1);
}

}  // namespace Entries
