// Everything one run of the program works with: the console and host services
// it was given, and the state of each module, built once in main (or in a test)
// and passed down by reference.
#pragma once

#include "core/find_memory.h"
#include "core/screen_state.h"
#include "core/state.h"
#include "db/dos.h"
#include "db/filesys2.h"
#include "db/lorlib.h"
#include "tui/console.h"
#include "tui/iolib.h"

namespace Lor19 {

struct App {
  App(Tui::Console& console, Dos::Host& hostServices)
      : con(console), host(hostServices), fs(hostServices), db(fs, hostServices), tk(console) {}

  Tui::Console& con;
  Dos::Host& host;
  FileSys2::FileSystem fs;  // FileSys2 module state
  LorLib::Database db;      // LorLib module state
  IOLib::Toolkit tk;        // IOLib module state
  ProgramState st;          // Lor19 program-wide state
  ScreenState screen;       // the screen module's state
  PointerState pointer;
  FindMemory find;  // the find box's last landing

  // The drawing routines take only what they draw with.
  operator Display() { return {con, tk, screen, pointer}; }
};

}  // namespace Lor19
