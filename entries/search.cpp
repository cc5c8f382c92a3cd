// Placeholder until the search lands: the option loop links against these.
#include "entries/search.h"

namespace Entries {

void AskSearchString(Lor19::App&, int, Lor19::Text128&) {}
void SearchEntries(Lor19::App&, int, const Lor19::Text128&) {}
bool ContainsText(std::string_view, std::string_view) { return false; }
bool SameName(std::string_view, std::string_view) { return false; }

}  // namespace Entries
