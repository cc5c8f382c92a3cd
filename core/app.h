// Everything one run of the program works with: the console and host services
// it was given, and the state of each module, built once in main (or in a test)
// and passed down by reference.
#pragma once

#include "browser/screen.h"
#include "core/state.h"
#include "db/dos.h"
#include "db/filesys2.h"
#include "db/lorlib.h"
#include "tui/console.h"
#include "tui/iolib.h"

namespace Lor19 {

// State of the browser's key reader shared with the pop-up menu: the last
// known mouse cell.
struct MouseCellState {
  int column = 0;
  int row = 0;
};

struct App {
  App(Tui::Console& console, Dos::Host& hostServices)
      : con(console), host(hostServices), fs(hostServices), db(fs, hostServices), tk(console) {}

  Tui::Console& con;
  Dos::Host& host;
  FileSys2::FileSystem fs;   // FileSys2 module state
  LorLib::Database db;       // LorLib module state
  IOLib::Toolkit tk;         // IOLib module state
  ProgramState st;           // Lor19 program-wide state
  Browser::ScreenState screen;
  MouseCellState lastMouse;
};

}  // namespace Lor19
