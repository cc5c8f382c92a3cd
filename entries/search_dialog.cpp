#include "entries/search_dialog.h"

#include <string_view>

#include "browser/screen.h"
#include "entries/message_box.h"
#include "entries/search.h"

namespace Entries {

namespace {

constexpr int kFieldWidth = 40;

}  // namespace

void SearchDialog(Lor19::App& app, int mode, Lor19::Text128& string) {
  Browser::SetUpScreen(app);
  const Browser::ScreenState& screen = app.screen;
  app.con.GotoXY(screen.header, 1, 1);
  app.tk.WriteText(screen.header, kSearchModeTexts[mode].dialogTitle, screen.attr.keyBar);

  Browser::OpenDialog(app, kFieldWidth, 1, "Search For");
  app.con.GotoXY(screen.list, 0, 0);
  // The field holds 40 characters; the string it fills holds 128.
  PasFun::Str<kFieldWidth> field(string.View());
  app.tk.ReadLine(screen.list, field, screen.attr.list);
  string.Assign(field.View());

  const bool given = PasFun::CountWords(string.View()) > 0;
  if (!given) MessageBox(app, "No Search String Given");
  Browser::CloseDialog(app);
  Browser::CloseScreen(app);
  if (!given) Dos::EndProgram(1);
}

}  // namespace Entries
