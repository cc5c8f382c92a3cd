// Terminal input as the PC sees it: the bytes a terminal sends for keys and
// mouse reports, turned into PC key codes and a mouse state.
//
// The decoder is pure: it pulls bytes from a ByteSource (the terminal, or a
// test's script) and keeps no other tie to the host, so every sequence can be
// checked in a table without a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tui/console.h"

namespace Tui {

// Where the decoder takes its bytes from.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // The next byte (0..255), waiting up to timeoutMs for it (0: only what has
  // already arrived); -1 when none came in time.
  virtual int NextByte(int timeoutMs) = 0;
};

// A key string that the terminal's description names, with its PC code.
struct NamedKey {
  std::string bytes;
  int code = 0;
};

class InputDecoder {
 public:
  struct Settings {
    bool utf8 = true;     // characters arrive as UTF-8; else one byte each
    int escDelayMs = 25;  // how long a lone ESC waits for what may follow it
    int sequenceMs = 30;  // how long the rest of a sequence may take once begun
    // Sequences of the terminal's own description; they win over the
    // built-in reading of xterm's sequences.
    std::vector<NamedKey> namedKeys;
  };

  InputDecoder() = default;
  explicit InputDecoder(Settings settings) : settings_(std::move(settings)) {}

  // Decodes everything the source holds now, and the rest of a sequence that
  // has begun. True when any input came, whether or not it meant a key.
  bool Decode(ByteSource& source);

  bool KeyWaiting() const { return !keys_.empty(); }
  // The oldest decoded key; 0 when there is none.
  int TakeKey();
  void ClearKeys() { keys_.clear(); }

  // The buttons held now and any pressed since the last call (so a click
  // that came and went between two calls is seen once), the pointer's cell
  // in driver units, and the wheel notches since the last call.
  MouseState TakeMouseState();
  void ResetMouse();
  // The screen the pointer's cells are kept on (80 x 25 until told).
  void SetScreenSize(ScreenSize size) { screen_ = size; }

  // The terminal's answer to the query for synchronized updates (DEC private
  // mode 2026): -1 before any answer, else the mode's state as reported
  // (1 set, 2 reset: the terminal knows the mode; 0 or 4: it does not).
  int SyncModeAnswer() const { return syncAnswer_; }

 private:
  int Next(ByteSource& source, int timeoutMs);
  void Unread(int byte) { pushedBack_ = byte; }
  void Push(int code);
  int ReadCharacter(ByteSource& source, int first);
  void Escape(ByteSource& source);
  void ControlSequence(ByteSource& source);
  void Ss3(ByteSource& source);
  int Named(std::string_view bytes) const;
  void MouseReport(int code, int col1, int row1, bool release, bool sgr);

  Settings settings_;
  int pushedBack_ = -1;
  std::deque<int> keys_;
  MouseState mouse_;
  std::uint16_t held_ = 0;          // buttons down now
  std::uint16_t pressedSince_ = 0;  // buttons pressed since the last TakeMouseState
  int wheel_ = 0;                   // notches since the last TakeMouseState
  int syncAnswer_ = -1;
  ScreenSize screen_;
};

// The PC code of a terminal key capability named as in terminfo ("kcuu1",
// "kf5", "kNXT5" for Ctrl+PgDn); 0 when the name means nothing to us.
int KeyCodeOfCapability(std::string_view name);
// Every capability name that KeyCodeOfCapability knows.
std::vector<std::string> KeyCapabilityNames();

}  // namespace Tui
