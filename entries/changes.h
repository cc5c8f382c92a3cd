// Adding, amending and deleting entries of the topic on screen. Each change
// opens the level's database for writing for that change only and leaves it
// open for reading again.
#pragma once

#include "core/app.h"
#include "db/filesys2.h"
#include "db/lorlib.h"

namespace Entries {

void AddToTopic(Lor19::App& app, LorLib::DatabaseFile& file, const LorLib::Entry& entry);
// The entry amended is found by the before record's Name; "Entry No Longer
// There" when another program has deleted or renamed it.
void AmendInTopic(Lor19::App& app, LorLib::DatabaseFile& file, const LorLib::Entry& before,
                  const LorLib::Entry& after);
// The "Delete This Entry?" dialog; true for yes.
bool ConfirmDelete(Lor19::Display d);
// Deletes the entry chosen at the current record of the current topic level:
// the entry there when it still has the chosen Name, else the one of that Name
// wherever it stands now; "Entry No Longer There" when there is none.
void DeleteHighlighted(Lor19::App& app, LorLib::DatabaseFile& file, const LorLib::Entry& chosen);

}  // namespace Entries
