// Placeholder until the screen frame lands.
#include "browser/screen.h"

#include "core/app.h"

namespace Browser {

void SetUpScreen(Lor19::App&) {}
void OpenDialog(Lor19::App&, int, int, std::string_view) {}
void DrawBox(Lor19::App&, Tui::Window, int, int, int, int, std::uint8_t, std::uint8_t) {}
void DrawTitleBox(Lor19::App&, int, int, std::string_view) {}
void DrawKeyBar(Lor19::App&) {}
void ShowTypeLabel(Lor19::App&, std::uint16_t) {}
void ShowHelpPage(Lor19::App&) {}
void CloseDialog(Lor19::App&) {}
void CloseScreen(Lor19::App&) {}
std::string_view TypeLabel(std::uint16_t) { return {}; }

}  // namespace Browser
