// Placeholder until the message box lands.
#include "entries/message_box.h"

namespace Entries {

void MessageBox(Lor19::App&, std::string_view) {}

}  // namespace Entries
