#include "entries/message_box.h"

#include <algorithm>

#include "browser/mouse.h"
#include "browser/screen.h"

namespace Entries {

namespace {

constexpr std::string_view kPrompt = "Press {Any Key} To Continue";
constexpr std::size_t kMaxMessage = 76;

}  // namespace

void MessageBox(Lor19::Display d, std::string_view text) {
  const Lor19::Attributes& attr = d.screen.attr;
  Tui::Console& con = d.con;
  text = text.substr(0, std::min(text.size(), kMaxMessage));

  con.SetAttr(d.screen.header, 1, 0, con.Cols() - 1, attr.dimmedKeyBar);

  // The width counts the prompt with its braces (27 cells; it shows 25), so
  // no box is narrower than 31 columns and the prompt is centred in that one.
  const int w = static_cast<int>(std::max(text.size(), kPrompt.size()));
  const int x = Browser::StageLeft(con) + (80 - w - 4) / 2, y = Browser::StageTop(con) + 10;
  Tui::Window shadow = con.OpenWindow(x + 2, y + 1, w + 4, 4, 0x00, true);
  Tui::Window box = con.OpenWindow(x, y, w + 4, 4, attr.panel, true);
  con.SetAttr(box, 0, 0, w + 3, attr.keyBar);
  con.GotoXY(box, (w - static_cast<int>(kPrompt.size()) + 2) / 2 + 2, 0);
  d.tk.WriteMarkup(box, kPrompt, attr.keyBar, attr.keyBarHot);
  con.GotoXY(box, (w - static_cast<int>(text.size()) + 2) / 2 + 2, 2);
  d.tk.WriteText(box, text, attr.panel);

  Browser::WaitForKeyOrLeftClick(d);

  con.CloseWindow(box);
  con.CloseWindow(shadow);
  Browser::DrawKeyBar(d);
}

}  // namespace Entries
