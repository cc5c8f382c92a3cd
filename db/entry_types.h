// The entry types, one row each: every fact of a type that the screens, the
// listing, lorcat, the entry form, the menu, the browser and the search use.
// A code no row holds (a damaged or newer file) reads the unknown row.
//
// The browser and the search do not open every type alike, and the columns
// say where: Enter on a Compressed Program says "Illegal Type!" while the
// search runs it through the expansion script, and Alt E edits a Compressed
// Lor Page while the menu draws Edit Page disabled for it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "db/lorlib.h"

namespace LorLib {

// The command template an entry opens with.
enum class CommandTemplate : std::uint8_t {
  kNone,     // a topic, or a code no row holds: never run
  kViewer,   // the viewer template (VIEWER)
  kEditor,   // the editor template (EDITOR)
  kHelp,     // the Windows Help template
  kProgram,  // "%f": the entry's own program, without a description; a Program's File is
             // its command words, a Compressed Program's the archive as any compressed entry's
};

// What one way of opening does with an entry.
enum class Handling : std::uint8_t {
  kDescend,        // a topic: the browser goes down into it, the search walks it
  kOpenChecked,    // its file must exist ("File Not Found", "<path> not found"), then it opens
  kOpenUnchecked,  // opens without a check: a program's first word may be a command the
                   // runner looks up, and an editor may create the page
  kCheckOnly,      // the search reports a missing file, and opens nothing
  kIllegalType,    // the browser says "Illegal Type!"
  kNothing,        // the key does nothing
};

// Why an entry is opened, and who opens it.
enum class Purpose : std::uint8_t { kView, kEdit };
enum class Opener : std::uint8_t { kBrowser, kSearch };

struct EntryTypeRow {
  std::string_view keyBarLabel;  // 23 characters, right-aligned, beside the key bar and on the form
  std::string_view listingLabel;  // 14 characters, at the start of a listing line
  std::string_view lorcatWord;    // lorcat's manifest word; empty: lorcat writes the code
  CommandTemplate view;           // the template of opening for viewing
  CommandTemplate edit;           // the template of opening for editing
  bool compressed;                // expanded by the expansion script before its command runs
  Handling browserEnter;          // Enter in the browser
  Handling browserAltE;  // Alt E (and Edit Page) in the browser: opens unchecked or nothing
  bool menuEditPage;     // the menu draws Edit Page enabled with this entry in the buffer
  Handling searchView;   // -S and a bare name
  Handling searchEdit;   // -E

  Handling HandlingBy(Opener by, Purpose purpose) const {
    if (by == Opener::kBrowser) return purpose == Purpose::kView ? browserEnter : browserAltE;
    return purpose == Purpose::kView ? searchView : searchEdit;
  }
  CommandTemplate TemplateFor(Purpose purpose) const {
    return purpose == Purpose::kView ? view : edit;
  }
};

// The rows by type code, 0 .. kTypeCount - 1.
// clang-format off
inline constexpr std::array<EntryTypeRow, 7> kEntryTypes = {{
    // kTopic
    {"                  Topic", "(Topic)       ", "topic",
     CommandTemplate::kNone, CommandTemplate::kNone, false,
     Handling::kDescend, Handling::kNothing, false, Handling::kDescend, Handling::kDescend},
    // kLorPage
    {"   Lor Page (Text file)", "(Lor Page)    ", "page",
     CommandTemplate::kViewer, CommandTemplate::kEditor, false,
     Handling::kOpenChecked, Handling::kOpenUnchecked, true,
     Handling::kOpenChecked, Handling::kOpenChecked},
    // kWindowsHelp: the search shows a help file in both modes
    {"           Windows Help", "(Windows Help)", "help",
     CommandTemplate::kHelp, CommandTemplate::kHelp, false,
     Handling::kOpenChecked, Handling::kNothing, false,
     Handling::kOpenChecked, Handling::kOpenChecked},
    // kProgram: the search runs a program in both modes
    {"                Program", "(Program)     ", "program",
     CommandTemplate::kProgram, CommandTemplate::kProgram, false,
     Handling::kOpenUnchecked, Handling::kNothing, false,
     Handling::kOpenUnchecked, Handling::kOpenUnchecked},
    // kCompressedLorPage: Alt E edits it, though the menu draws Edit Page disabled
    {"    Compressed Lor Page", "(Unknown)     ", "zpage",
     CommandTemplate::kViewer, CommandTemplate::kEditor, true,
     Handling::kOpenChecked, Handling::kOpenUnchecked, false,
     Handling::kOpenChecked, Handling::kOpenChecked},
    // kCompressedWindowsHelp
    {"Compressed Windows Help", "(Unknown)     ", "zhelp",
     CommandTemplate::kHelp, CommandTemplate::kHelp, true,
     Handling::kOpenChecked, Handling::kNothing, false,
     Handling::kOpenChecked, Handling::kOpenChecked},
    // kCompressedProgram: the browser refuses it, the search expands and runs it
    {"     Compressed Program", "(Unknown)     ", "zprogram",
     CommandTemplate::kProgram, CommandTemplate::kProgram, true,
     Handling::kIllegalType, Handling::kNothing, false,
     Handling::kOpenChecked, Handling::kOpenChecked},
}};

// A code no row holds: a blank label, so the label of the entry shown before
// does not stay on the key bar; the search reports its missing file only.
inline constexpr EntryTypeRow kUnknownType = {
    "                       ", "(Unknown)     ", "",
    CommandTemplate::kNone, CommandTemplate::kNone, false,
    Handling::kIllegalType, Handling::kNothing, false,
    Handling::kCheckOnly, Handling::kCheckOnly};
// clang-format on

inline constexpr std::uint16_t kTypeCount = static_cast<std::uint16_t>(kEntryTypes.size());

constexpr bool KnownType(std::uint16_t type) {
  return type < kTypeCount;
}

constexpr const EntryTypeRow& TypeRow(std::uint16_t type) {
  return KnownType(type) ? kEntryTypes[type] : kUnknownType;
}

// The type after this one on the entry form: the codes in turn, after the
// last (or a code no row holds) the Topic again.
constexpr std::uint16_t NextType(std::uint16_t type) {
  return KnownType(type) && KnownType(static_cast<std::uint16_t>(type + 1))
             ? static_cast<std::uint16_t>(type + 1)
             : static_cast<std::uint16_t>(kTopic);
}

}  // namespace LorLib
