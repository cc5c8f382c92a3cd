// The ncursesw terminal backend.
//
// The console core keeps the 80 x 25 cell buffer; this backend shows each
// presented frame at the terminal's top-left corner (only the cells that
// changed since the last frame, then one doupdate), turns terminal input into
// PC key codes and keeps the mouse state from the terminal's own reports.
//
// Input goes through a small decoder in front of ncurses' key table: ncurses
// matches the keys its terminfo entry names; what it does not know (Alt+letter
// as ESC + letter, xterm's modified keys on screen/linux entries, the SGR and
// X10 mouse reports) arrives byte by byte and is parsed here.
#include "tui/terminal_console.h"

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
// term.h names every terminfo capability as a macro; these collide with ours.
#undef buttons
#undef lines
#undef columns

#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "tui/keys.h"

namespace Tui {

namespace {

// PC colour numbers (blue 1, red 4) to ANSI ones (red 1, blue 4).
constexpr short kPcToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How long KeyWaiting may block, and how long the rest of an escape sequence
// may take to arrive once its first bytes are in.
constexpr int kKeyWaitMs = 20;
// A loop that polls only the mouse (the menu, the wait for the buttons to be
// released) waits this long per poll, so it costs no CPU either.
constexpr int kMouseOnlyWaitMs = 10;
constexpr int kSequenceMs = 30;
constexpr int kEscDelayMs = 25;

// Any-motion mouse tracking with SGR reports (X10 when the terminal lacks 1006).
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";

// --- keys

enum NavKey {
  kNavUp,
  kNavDown,
  kNavLeft,
  kNavRight,
  kNavHome,
  kNavEnd,
  kNavPgUp,
  kNavPgDn,
  kNavIns,
  kNavDel,
  kNavCount
};

// Scan codes of the navigation keys: plain (shift gives the same), Ctrl, Alt.
constexpr int kNavScan[kNavCount][3] = {
    {72, 141, 152}, {80, 145, 160}, {75, 115, 155}, {77, 116, 157}, {71, 119, 151},
    {79, 117, 159}, {73, 132, 153}, {81, 118, 161}, {82, 146, 162}, {83, 147, 163},
};

enum Mods { kShift = 1, kAlt = 2, kCtrl = 4 };

int NavKeyCode(int nav, int mods) {
  int column = (mods & kCtrl) ? 1 : (mods & kAlt) ? 2 : 0;
  return Keys::kExtended + kNavScan[nav][column];
}

// F1..F12 with Shift, Ctrl or Alt.
int FunctionKeyCode(int n, int mods) {
  int base;
  if (mods & kCtrl) {
    base = n <= 10 ? 93 : 126;
  } else if (mods & kAlt) {
    base = n <= 10 ? 103 : 128;
  } else if (mods & kShift) {
    base = n <= 10 ? 83 : 124;
  } else {
    base = n <= 10 ? 58 : 122;
  }
  return Keys::kExtended + base + n;
}

// Alt + a character typed after ESC; 0 when the PC has no such key.
int AltCharCode(int ch) {
  if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'))
    return Keys::AltKey(static_cast<char>(ch));
  if (ch >= '1' && ch <= '9') return Keys::kExtended + 120 + (ch - '1');
  if (ch == '0') return Keys::kExtended + 129;
  if (ch == '-') return Keys::kExtended + 130;
  if (ch == '=') return Keys::kExtended + 131;
  if (ch == 127 || ch == 8) return Keys::kExtended + 14;  // Alt+Backspace
  if (ch == 13) return Keys::kExtended + 28;              // Alt+Enter
  return 0;
}

// ncurses key codes with a fixed meaning: the navigation key and its modifiers.
struct NavBinding {
  int curses, nav, mods;
};
constexpr NavBinding kNavBindings[] = {
    {KEY_UP, kNavUp, 0},
    {KEY_DOWN, kNavDown, 0},
    {KEY_LEFT, kNavLeft, 0},
    {KEY_RIGHT, kNavRight, 0},
    {KEY_HOME, kNavHome, 0},
    {KEY_A1, kNavHome, 0},
    {KEY_FIND, kNavHome, 0},
    {KEY_END, kNavEnd, 0},
    {KEY_C1, kNavEnd, 0},
    {KEY_SELECT, kNavEnd, 0},
    {KEY_PPAGE, kNavPgUp, 0},
    {KEY_A3, kNavPgUp, 0},
    {KEY_NPAGE, kNavPgDn, 0},
    {KEY_C3, kNavPgDn, 0},
    {KEY_IC, kNavIns, 0},
    {KEY_DC, kNavDel, 0},
    {KEY_SR, kNavUp, kShift},
    {KEY_SF, kNavDown, kShift},
    {KEY_SLEFT, kNavLeft, kShift},
    {KEY_SRIGHT, kNavRight, kShift},
    {KEY_SHOME, kNavHome, kShift},
    {KEY_SEND, kNavEnd, kShift},
    {KEY_SPREVIOUS, kNavPgUp, kShift},
    {KEY_SNEXT, kNavPgDn, kShift},
    {KEY_SIC, kNavIns, kShift},
    {KEY_SDC, kNavDel, kShift},
};

// The PC code of an ncurses key code that has a fixed meaning; 0 if none.
int StandardKeyCode(int k) {
  for (const NavBinding& b : kNavBindings) {
    if (b.curses == k) return NavKeyCode(b.nav, b.mods);
  }
  if (k == KEY_B2) return Keys::kExtended + 76;  // the keypad's centre
  if (k == KEY_BACKSPACE) return Keys::kBackspace;
  if (k == KEY_ENTER) return Keys::kEnter;
  if (k == KEY_BTAB) return Keys::kExtended + 15;
  if (k >= KEY_F(1) && k <= KEY_F(63)) {
    // xterm's numbering: F13-F24 shifted, F25-F48 with Ctrl, F49-F63 with Alt.
    int n = k - KEY_F(0);
    if (n <= 12) return FunctionKeyCode(n, 0);
    if (n <= 24) return FunctionKeyCode(n - 12, kShift);
    if (n <= 36) return FunctionKeyCode(n - 24, kCtrl);
    if (n <= 48) return FunctionKeyCode(n - 36, kCtrl);
    if (n <= 60) return FunctionKeyCode(n - 48, kAlt);
    return FunctionKeyCode(n - 60, kAlt);
  }
  return 0;
}

// "ESC [ n ; m ~": the key numbered n (Home, Ins, Del, End, PgUp, PgDn, F1-F12).
int TildeKeyCode(int n, int mods) {
  static constexpr int kNav[] = {-1,       kNavHome, kNavIns,  kNavDel, kNavEnd,
                                 kNavPgUp, kNavPgDn, kNavHome, kNavEnd};
  if (n >= 1 && n <= 8) return NavKeyCode(kNav[n], mods);
  static constexpr int kFunction[] = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24};
  for (int i = 0; i < 12; ++i) {
    if (kFunction[i] == n) return FunctionKeyCode(i + 1, mods);
  }
  return 0;
}

// "ESC [ 1 ; m X" and "ESC O X": the key named by the final letter X.
int LetterKeyCode(int letter, int mods) {
  static constexpr std::string_view kNavLetters = "ABCDHF";
  static constexpr int kNav[] = {kNavUp, kNavDown, kNavRight, kNavLeft, kNavHome, kNavEnd};
  std::size_t i = kNavLetters.find(static_cast<char>(letter));
  if (i != std::string_view::npos) return NavKeyCode(kNav[i], mods);
  if (letter >= 'P' && letter <= 'S') return FunctionKeyCode(letter - 'P' + 1, mods);
  if (letter == 'Z') return Keys::kExtended + 15;  // Shift+Tab
  return 0;
}

// The PC code of a key whose ncurses code is handed out at run time, from its
// terminfo name ("kNXT5" is Ctrl+PgDn); 0 if the name means nothing to us.
int ExtendedKeyCode(std::string_view name) {
  static constexpr std::pair<std::string_view, int> kNames[] = {
      {"kUP", kNavUp},    {"kDN", kNavDown}, {"kLFT", kNavLeft}, {"kRIT", kNavRight},
      {"kHOM", kNavHome}, {"kEND", kNavEnd}, {"kPRV", kNavPgUp}, {"kNXT", kNavPgDn},
      {"kIC", kNavIns},   {"kDC", kNavDel},
  };
  if (name.size() < 2) return 0;
  char digit = name.back();
  if (digit < '2' || digit > '8') return 0;
  std::string_view stem = name.substr(0, name.size() - 1);
  for (auto [n, nav] : kNames) {
    if (n == stem) return NavKeyCode(nav, digit - '1');
  }
  return 0;
}

// --- the signal-time restore
//
// A fatal signal can come in the middle of an ncurses call, so the handler
// does not call into ncurses: it writes the prepared reset sequence and puts
// back the terminal modes saved before full-screen mode, then lets the signal
// take its course under the handler that was there before.

volatile std::sig_atomic_t gActive = 0;
char gReset[512];
std::size_t gResetLen = 0;
int gOutFd = -1;
int gInFd = -1;
struct termios gSavedModes;
bool gHaveModes = false;
constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
struct sigaction gPrevious[NSIG];
bool gHandlersInstalled = false;

// Set up at the start of full-screen mode: what puts the screen back after a
// stop (Ctrl+Z, then fg), and the flag that asks for a repaint.
char gResume[512];
std::size_t gResumeLen = 0;
struct termios gProgramModes;
volatile std::sig_atomic_t gResumed = 0;

void WriteAll(const char* text, std::size_t len) {
  while (gOutFd >= 0 && len > 0) {
    ssize_t n = write(gOutFd, text, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    text += n;
    len -= static_cast<std::size_t>(n);
  }
}

void ShellModes() {
  WriteAll(gReset, gResetLen);
  if (gHaveModes && gInFd >= 0) tcsetattr(gInFd, TCSANOW, &gSavedModes);
}

void RestoreTerminalNow() {
  if (!gActive) return;
  gActive = 0;
  ShellModes();
}

// Ctrl+Z: give the shell a plain terminal while stopped (no mouse reports,
// the normal screen, its own modes), and take the full screen back on fg.
void OnStop(int) {
  int savedErrno = errno;
  bool wasActive = gActive != 0;
  if (wasActive) {
    if (gInFd >= 0) tcgetattr(gInFd, &gProgramModes);
    ShellModes();
  }
  struct sigaction dfl;
  std::memset(&dfl, 0, sizeof dfl);
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction ours;
  sigaction(SIGTSTP, &dfl, &ours);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(SIGTSTP);  // stops here until SIGCONT
  sigaction(SIGTSTP, &ours, nullptr);
  if (wasActive && gActive) {
    if (gInFd >= 0) tcsetattr(gInFd, TCSANOW, &gProgramModes);
    WriteAll(gResume, gResumeLen);
    gResumed = 1;
  }
  errno = savedErrno;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  RestoreTerminalNow();
  sigaction(sig, &gPrevious[sig], nullptr);
  errno = savedErrno;
  bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info &&
               info->si_code > 0;
  // A real fault happens again on return, now under the previous handler;
  // a sent signal is sent again (it is delivered once this handler returns).
  if (!fault) raise(sig);
}

void InstallSignalHandlers() {
  if (gHandlersInstalled) return;
  gHandlersInstalled = true;
  for (int sig : kFatalSignals) {
    struct sigaction previous;
    if (sigaction(sig, nullptr, &previous) != 0) continue;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    gPrevious[sig] = previous;
    sigaction(sig, &sa, nullptr);
  }
  struct sigaction previous;
  if (sigaction(SIGTSTP, nullptr, &previous) == 0 && !(previous.sa_flags & SA_SIGINFO) &&
      previous.sa_handler == SIG_DFL) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnStop;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGTSTP, &sa, nullptr);
  }
}

TerminalBackend::Impl* gLive = nullptr;

// Mode switches that ncurses does not know about go straight to the terminal;
// ncurses' own output is flushed by every doupdate, so the order holds.
void WriteRaw(const char* text) {
  WriteAll(text, std::strlen(text));
}

void AppendCap(std::string& out, const char* cap) {
  char* s = tigetstr(const_cast<char*>(cap));
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return;
  // Padding ("$<2>") means nothing to a modern terminal; leave it out.
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* end = std::strchr(p, '>');
      if (end) {
        p = end;
        continue;
      }
    }
    out += *p;
  }
}

}  // namespace

struct TerminalBackend::Impl {
  // --- what terminfo says, found once without starting curses
  bool probed = false;
  std::string termName;
  std::string probeFailure;
  int termColours = 0;
  bool termMouse = false;
  bool noColor = false;

  // --- the full-screen session
  std::string failure;
  SCREEN* screen = nullptr;
  FILE* inFile = nullptr;
  bool ownIn = false;
  bool active = false;
  bool utf8 = false;
  int colourMode = 0;  // 0 monochrome, 8 or 16 colours
  bool fixedPairs = false;
  std::array<bool, 256> wideOk{};            // the glyph is one column wide here
  std::unordered_map<int, int> runtimeKeys;  // ncurses code -> PC code

  Frame last;
  bool lastValid = false;
  bool lastBright = false;
  int lastCursorCol = 0, lastCursorRow = kScreenRows;
  CursorShape lastShape = CursorShape::kUnderline;
  int cursorVisibility = -1;
  int cursorStyle = -1;  // the DECSCUSR style last sent with Ss, -1 for the terminal's own

  std::deque<int> keys;
  MouseState mouse;
  std::uint16_t held = 0;            // buttons down now
  std::uint16_t pressedSince = 0;    // buttons pressed since the last MouseStatus
  bool keysPolledSinceMouse = true;  // a KeyWaiting came between two MouseStatus calls

  void Probe();
  bool Begin();
  void End();
  void Present(const Frame& frame, int col, int row, CursorShape shape, bool bright);
  void SetCursorStyle(bool visible, CursorShape shape);
  void ResetCursorStyle();
  void Repaint();
  void DrawCell(int row, int col, Cell cell, bool bright);
  void Style(std::uint8_t a, bool bright, attr_t& attrs, int& pair, bool& hidden);
  int Pair(int fg, int bg);

  struct Input {
    enum Kind { kNone, kChar, kCode } kind = kNone;
    int value = 0;
  };
  Input Get(int timeoutMs);
  void Pump(int timeoutMs);
  void CheckSize();
  void Process(Input in);
  void Escape();
  void ControlSequence();
  void Ss3();
  void MouseReport(int code, int col1, int row1, bool release, bool sgr);
  void Push(int code) {
    if (code > 0) keys.push_back(code);
  }
  int CharCode(int ch) const;
};

// --- terminfo, before curses

void TerminalBackend::Impl::Probe() {
  if (probed) return;
  probed = true;
  const char* nc = std::getenv("NO_COLOR");
  noColor = nc != nullptr && *nc != '\0';
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0') {
    probeFailure = "TERM is not set, so the terminal type is unknown";
    return;
  }
  termName = term;
  int err = 0;
  TERMINAL* before = cur_term;
  if (setupterm(term, STDOUT_FILENO, &err) != OK) {
    probeFailure = err == -1 ? "the terminfo database cannot be found"
                             : "the terminal type \"" + termName + "\" is not known (TERM)";
    set_curterm(before);
    return;
  }
  char* cup = tigetstr(const_cast<char*>("cup"));
  if (cup == nullptr || cup == reinterpret_cast<char*>(-1) || *cup == '\0' ||
      tigetflag(const_cast<char*>("hc")) > 0) {
    probeFailure = "the terminal type \"" + termName + "\" cannot place the cursor (TERM)";
  }
  termColours = tigetnum(const_cast<char*>("colors"));
  int pairs = tigetnum(const_cast<char*>("pairs"));
  if (pairs <= 0) termColours = 0;
  char* kmous = tigetstr(const_cast<char*>("kmous"));
  bool hasKmous = kmous != nullptr && kmous != reinterpret_cast<char*>(-1) && *kmous != '\0';
  std::string_view t = termName;
  bool xtermLike = t.starts_with("xterm") || t.starts_with("screen") || t.starts_with("tmux") ||
                   t.starts_with("rxvt") || t.starts_with("alacritty") || t.starts_with("kitty") ||
                   t.starts_with("foot") || t.starts_with("vte") || t.starts_with("gnome") ||
                   t.starts_with("konsole") || t.starts_with("putty") || t.starts_with("st-") ||
                   t == "st";
  termMouse = hasKmous || xtermLike;
  TERMINAL* probe = cur_term;
  set_curterm(before);
  del_curterm(probe);
}

// --- full screen

bool TerminalBackend::Impl::Begin() {
  if (active) return true;
  failure.clear();
  if (screen != nullptr) {
    // Back from a clear screen for another program: the same session resumes.
    // The shell's modes may have changed meanwhile; keep the ones to go back to.
    if (gHaveModes) tcgetattr(gInFd, &gSavedModes);
    set_term(screen);
    reset_prog_mode();
    clearok(curscr, TRUE);
    lastValid = false;
    cursorVisibility = -1;
    active = true;
    gActive = 1;
    gLive = this;
    Repaint();
    if (termMouse) WriteRaw(kMouseOn);
    return true;
  }
  if (!isatty(STDOUT_FILENO)) {
    failure = "standard output is not a terminal";
    return false;
  }
  Probe();
  if (!probeFailure.empty()) {
    failure = probeFailure;
    return false;
  }
  inFile = stdin;
  if (!isatty(STDIN_FILENO)) {
    inFile = std::fopen("/dev/tty", "r");
    if (inFile == nullptr) {
      failure = "there is no terminal to read the keyboard from";
      return false;
    }
    ownIn = true;
  }

  // Glyphs need a UTF-8 character type; only the character type is changed.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int i = 0; i < 256; ++i)
    wideOk[i] = utf8 && wcwidth(static_cast<wchar_t>(kCp437ToUnicode[i])) == 1;

  gInFd = fileno(inFile);
  gOutFd = STDOUT_FILENO;
  gHaveModes = tcgetattr(gInFd, &gSavedModes) == 0;
  InstallSignalHandlers();
  static bool atexitDone = false;
  if (!atexitDone) {
    atexitDone = true;
    std::atexit([] {
      if (gLive != nullptr) gLive->End();
    });
  }

  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);
  screen = newterm(termName.c_str(), stdout, inFile);
  if (screen == nullptr) {
    failure = "the terminal \"" + termName + "\" cannot be used full-screen";
    if (ownIn) std::fclose(inFile);
    inFile = nullptr;
    ownIn = false;
    return false;
  }
  set_term(screen);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kEscDelayMs);
  cbreak();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  if (!utf8) meta(stdscr, TRUE);
  typeahead(-1);  // finish every update even with keys waiting
  // Mouse reports are parsed here, in both encodings, so ncurses must not
  // swallow the one its entry names.
  keyok(KEY_MOUSE, FALSE);

  colourMode = 0;
  if (!noColor && termColours >= 8 && has_colors()) {
    start_color();
    colourMode = COLORS >= 16 ? 16 : 8;
    fixedPairs = colourMode == 16 && COLOR_PAIRS > 256;
    if (fixedPairs) {
      for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 16; ++bg) {
          init_extended_pair(1 + fg * 16 + bg, kPcToAnsi[fg & 7] + (fg & 8),
                             kPcToAnsi[bg & 7] + (bg & 8));
        }
      }
    }
  }

  runtimeKeys.clear();
  for (int code = KEY_MAX + 1; code < KEY_MAX + 2048; ++code) {
    const char* name = keyname(code);
    if (name == nullptr) continue;
    if (int pc = ExtendedKeyCode(name)) runtimeKeys[code] = pc;
  }

  std::string reset = kMouseOff;
  AppendCap(reset, "sgr0");
  AppendCap(reset, "cnorm");
  AppendCap(reset, "Se");
  AppendCap(reset, "rmkx");
  AppendCap(reset, "rmcup");
  gResetLen = std::min(reset.size(), sizeof gReset);
  std::memcpy(gReset, reset.data(), gResetLen);
  std::string resume;
  AppendCap(resume, "smcup");
  AppendCap(resume, "smkx");
  if (termMouse) resume += kMouseOn;
  gResumeLen = std::min(resume.size(), sizeof gResume);
  std::memcpy(gResume, resume.data(), gResumeLen);

  held = pressedSince = 0;
  keys.clear();
  lastValid = false;
  cursorVisibility = -1;
  active = true;
  gActive = 1;
  gLive = this;
  werase(stdscr);
  Repaint();
  if (termMouse) WriteRaw(kMouseOn);
  return true;
}

void TerminalBackend::Impl::End() {
  if (!active) return;
  if (termMouse) WriteRaw(kMouseOff);
  ResetCursorStyle();
  curs_set(1);
  endwin();
  active = false;
  gActive = 0;
  if (gLive == this) gLive = nullptr;
}

// --- drawing

int TerminalBackend::Impl::Pair(int fg, int bg) {
  if (fixedPairs) return 1 + fg * 16 + bg;
  int p = alloc_pair(colourMode == 16 ? kPcToAnsi[fg & 7] + (fg & 8) : kPcToAnsi[fg & 7],
                     colourMode == 16 ? kPcToAnsi[bg & 7] + (bg & 8) : kPcToAnsi[bg & 7]);
  return p < 0 ? 0 : p;
}

// The terminal's attributes for a PC attribute byte. On a monochrome terminal
// the byte means what it meant to the monochrome adapter: 0x70 reverse, 0x01
// underline, bit 3 intensity, 0x00 nothing visible.
void TerminalBackend::Impl::Style(std::uint8_t a, bool bright, attr_t& attrs, int& pair,
                                  bool& hidden) {
  int fg = a & 15;
  int bg = (a >> 4) & 7;
  bool bit7 = (a & 0x80) != 0;
  attrs = A_NORMAL;
  pair = 0;
  hidden = false;
  if (colourMode == 0) {
    if (bit7) attrs |= A_BLINK;
    if (bg == 7 && (fg & 7) == 0) {
      attrs |= A_REVERSE;
    } else if ((fg & 7) == 0 && bg == 0) {
      hidden = true;
    } else {
      if ((fg & 7) == 1) attrs |= A_UNDERLINE;
      if (fg & 8) attrs |= A_BOLD;
    }
    return;
  }
  if (bright) {
    if (bit7) bg += 8;
  } else if (bit7) {
    attrs |= A_BLINK;
  }
  if (colourMode == 8) {
    if (fg & 8) attrs |= A_BOLD;
    fg &= 7;
    bg &= 7;
  }
  pair = Pair(fg, bg);
}

// Stand-ins for a terminal without UTF-8: line drawing where the terminal has
// it (double lines drawn single), plain ASCII elsewhere.
const cchar_t* AcsFor(std::uint8_t ch) {
  struct Group {
    std::string_view bytes;
    const cchar_t* glyph;
  };
  const Group groups[] = {
      {"\x04", WACS_DIAMOND},
      {"\x07\xF9\xFA\xFE", WACS_BULLET},
      {"\x10\x1A", WACS_RARROW},
      {"\x11\x1B", WACS_LARROW},
      {"\x18\x1E", WACS_UARROW},
      {"\x19\x1F", WACS_DARROW},
      {"\x9C", WACS_STERLING},
      {"\xB0\xB1\xB2", WACS_CKBOARD},
      {"\xB3\xBA", WACS_VLINE},
      {"\xB4\xB5\xB6\xB9", WACS_RTEE},
      {"\xB7\xB8\xBB\xBF", WACS_URCORNER},
      {"\xBC\xBD\xBE\xD9", WACS_LRCORNER},
      {"\xC0\xC8\xD3\xD4", WACS_LLCORNER},
      {"\xC1\xCA\xCF\xD0", WACS_BTEE},
      {"\xC2\xCB\xD1\xD2", WACS_TTEE},
      {"\xC3\xC6\xC7\xCC", WACS_LTEE},
      {"\xC4\xCD", WACS_HLINE},
      {"\xC5\xCE\xD7\xD8", WACS_PLUS},
      {"\xC9\xD5\xD6\xDA", WACS_ULCORNER},
      {"\xDB\xDC\xDD\xDE\xDF", WACS_BLOCK},
      {"\xE3", WACS_PI},
      {"\xF1", WACS_PLMINUS},
      {"\xF2", WACS_GEQUAL},
      {"\xF3", WACS_LEQUAL},
      {"\xF8", WACS_DEGREE},
  };
  for (const Group& g : groups) {
    if (g.bytes.find(static_cast<char>(ch)) != std::string_view::npos) return g.glyph;
  }
  return nullptr;
}

char AsciiFor(std::uint8_t ch) {
  static constexpr char kLow[] = " oo***** oo*fm?!><|!Pf-|^v><L-^v";
  static constexpr char kHigh[] =
      "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>"
      "################################################"
      "abGpSsutFTOdafen=+><()/~o..vn2  ";
  if (ch < 0x20) return kLow[ch];
  if (ch < 0x7F) return static_cast<char>(ch);
  if (ch == 0x7F) return '^';
  return kHigh[ch - 0x80];
}

void TerminalBackend::Impl::DrawCell(int row, int col, Cell cell, bool bright) {
  attr_t attrs;
  int pair;
  bool hidden;
  Style(cell.attr, bright, attrs, pair, hidden);
  wchar_t text[2] = {L' ', L'\0'};
  std::uint8_t ch = hidden ? ' ' : cell.ch;
  if (wideOk[ch]) {
    text[0] = static_cast<wchar_t>(kCp437ToUnicode[ch]);
  } else if (const cchar_t* acs = AcsFor(ch)) {
    attr_t acsAttrs = 0;
    short acsPair = 0;
    wchar_t acsText[CCHARW_MAX + 1] = {};
    getcchar(acs, acsText, &acsAttrs, &acsPair, nullptr);
    text[0] = acsText[0];
    attrs |= acsAttrs & A_ALTCHARSET;
  } else {
    text[0] = static_cast<wchar_t>(static_cast<unsigned char>(AsciiFor(ch)));
  }
  cchar_t cc;
  setcchar(&cc, text, attrs, 0, &pair);
  mvwadd_wch(stdscr, row, col, &cc);
}

void TerminalBackend::Impl::Present(const Frame& frame, int col, int row, CursorShape shape,
                                    bool bright) {
  bool all = !lastValid || bright != lastBright;
  int rows = std::min(kScreenRows, LINES);
  int cols = std::min(kScreenCols, COLS);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const Cell& cell = frame.cells[r][c];
      if (all || !(cell == last.cells[r][c])) DrawCell(r, c, cell, bright);
    }
  }
  last = frame;
  lastValid = true;
  lastBright = bright;
  lastCursorCol = col;
  lastCursorRow = row;
  lastShape = shape;
  bool visible = row >= 0 && row < kScreenRows && row < LINES && col >= 0 && col < COLS;
  int want = !visible ? 0 : shape == CursorShape::kUnderline ? 1 : 2;
  if (visible) wmove(stdscr, row, col);
  if (want != cursorVisibility) {
    curs_set(want);
    cursorVisibility = want;
  }
  wnoutrefresh(stdscr);
  doupdate();
  SetCursorStyle(visible, shape);
}

// curs_set only picks "normal" or "very visible" (a blinking cursor on xterm);
// where the terminal offers the cursor-style control (Ss), the line editor's
// underline and block are sent as such: 3 blinking underline, 1 blinking block.
void TerminalBackend::Impl::SetCursorStyle(bool visible, CursorShape shape) {
  if (!visible) return;
  char* ss = tigetstr(const_cast<char*>("Ss"));
  if (ss == nullptr || ss == reinterpret_cast<char*>(-1)) return;
  int style = shape == CursorShape::kUnderline ? 3 : 1;
  if (style == cursorStyle) return;
  WriteRaw(tiparm(ss, style));
  cursorStyle = style;
}

// Gives the terminal its own cursor style back (Se) when one was set.
void TerminalBackend::Impl::ResetCursorStyle() {
  if (cursorStyle < 0) return;
  char* se = tigetstr(const_cast<char*>("Se"));
  if (se != nullptr && se != reinterpret_cast<char*>(-1)) WriteRaw(se);
  cursorStyle = -1;
}

// After a resize (or coming back to the screen), draw everything again; the
// area beyond 80 x 25 stays blank.
void TerminalBackend::Impl::Repaint() {
  werase(stdscr);
  clearok(curscr, TRUE);
  lastValid = false;
  cursorVisibility = -1;
  Present(last, lastCursorCol, lastCursorRow, lastShape, lastBright);
}

// --- input

TerminalBackend::Impl::Input TerminalBackend::Impl::Get(int timeoutMs) {
  Input r;
  wtimeout(stdscr, timeoutMs);
  if (utf8) {
    wint_t w = 0;
    int got = wget_wch(stdscr, &w);
    if (got == ERR) return r;
    r.kind = got == KEY_CODE_YES ? Input::kCode : Input::kChar;
    r.value = static_cast<int>(w);
  } else {
    int got = wgetch(stdscr);
    if (got == ERR) return r;
    r.kind = got >= KEY_MIN ? Input::kCode : Input::kChar;
    r.value = got;
  }
  return r;
}

// A resize that came before curses watched for it (while the screen was being
// set up) is never reported; the real size is compared on every pump, one ioctl.
void TerminalBackend::Impl::CheckSize() {
  struct winsize ws {};
  if (ioctl(gOutFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return;
  if (ws.ws_row == LINES && ws.ws_col == COLS) return;
  resize_term(ws.ws_row, ws.ws_col);
  Repaint();
}

// Waits up to timeoutMs for input, then takes everything already there.
void TerminalBackend::Impl::Pump(int timeoutMs) {
  if (gResumed) {
    gResumed = 0;
    Repaint();
  }
  CheckSize();
  Input in = Get(timeoutMs);
  for (int n = 0; in.kind != Input::kNone && n < 512; ++n) {
    Process(in);
    in = Get(0);
  }
  if (in.kind != Input::kNone) Process(in);
}

// The PC code of a typed character (a code page 437 byte); kNotInCodePage if
// it has none.
int TerminalBackend::Impl::CharCode(int ch) const {
  if (ch == 127) return Keys::kBackspace;
  if (ch == 0) return Keys::kExtended + 3;  // Ctrl+@ (Ctrl+Space)
  if (ch > 0 && ch < 128) return ch;
  if (!utf8) {
    if (AltCharCode(ch & 0x7F) != 0 && std::isalpha(ch & 0x7F)) return AltCharCode(ch & 0x7F);
    return ch <= 255 ? ch : 0;
  }
  for (int i = 0x80; i < 256; ++i) {
    if (static_cast<int>(kCp437ToUnicode[i]) == ch) return i;
  }
  // A meta byte (0x80 + letter) that the terminal sent as a Latin-1 character;
  // only characters that code page 437 lacks are read this way.
  if (ch >= 0xC0 && ch <= 0xFF && std::isalpha(ch & 0x7F)) return AltCharCode(ch & 0x7F);
  return Keys::kNotInCodePage;
}

void TerminalBackend::Impl::Process(Input in) {
  if (in.kind == Input::kCode) {
    if (in.value == KEY_RESIZE) {
      Repaint();
      return;
    }
    if (int pc = StandardKeyCode(in.value)) {
      Push(pc);
      return;
    }
    auto it = runtimeKeys.find(in.value);
    if (it != runtimeKeys.end()) Push(it->second);
    return;
  }
  if (in.value == 27) {
    Escape();
    return;
  }
  Push(CharCode(in.value));
}

// ESC alone is Esc; ESC followed at once by more is Alt+key or a sequence
// that ncurses' table did not hold.
void TerminalBackend::Impl::Escape() {
  Input next = Get(0);
  if (next.kind == Input::kNone) {
    Push(Keys::kEsc);
    return;
  }
  if (next.kind == Input::kCode) {
    Process(next);  // Alt + a function key: the key itself
    return;
  }
  int ch = next.value;
  if (ch == '[') {
    ControlSequence();
  } else if (ch == 'O') {
    Ss3();
  } else if (ch == 27) {
    Push(Keys::kEsc);
    Escape();
  } else if (int alt = AltCharCode(ch)) {
    Push(alt);
  } else {
    Push(Keys::kEsc);
    Process(next);
  }
}

// "ESC O x": keypad application keys that the entry does not name.
void TerminalBackend::Impl::Ss3() {
  Input next = Get(kSequenceMs);
  if (next.kind != Input::kChar) {
    Push(Keys::AltKey('O'));
    if (next.kind != Input::kNone) Process(next);
    return;
  }
  Push(next.value == 'M' ? Keys::kEnter : LetterKeyCode(next.value, 0));
}

// "ESC [ params final": xterm's modified keys ("ESC [ 5 ; 5 ~" is Ctrl+PgUp)
// and the mouse reports, SGR ("ESC [ < b ; x ; y M") and X10 ("ESC [ M bxy").
void TerminalBackend::Impl::ControlSequence() {
  std::string params;
  int final = 0;
  for (;;) {
    Input b = Get(kSequenceMs);
    if (b.kind == Input::kNone) return;  // cut short: drop it
    if (b.kind == Input::kCode) {
      Process(b);
      return;
    }
    int ch = b.value;
    if (params.empty() && ch == 'M') {
      int bytes[3];
      for (int& v : bytes) {
        Input x = Get(kSequenceMs);
        if (x.kind != Input::kChar) return;
        v = x.value - 32;
      }
      MouseReport(bytes[0], bytes[1], bytes[2], false, false);
      return;
    }
    if (ch >= 0x20 && ch <= 0x3F) {
      if (params.size() < 32) params += static_cast<char>(ch);
      continue;
    }
    if (ch >= 0x40 && ch <= 0x7E) {
      final = ch;
      break;
    }
    Process(b);  // a control character: the sequence was not one
    return;
  }

  bool sgrMouse = !params.empty() && params[0] == '<';
  std::vector<int> nums;
  {
    int v = -1;
    for (std::size_t i = sgrMouse ? 1 : 0; i < params.size(); ++i) {
      char c = params[i];
      if (c >= '0' && c <= '9') {
        v = (v < 0 ? 0 : v) * 10 + (c - '0');
        if (v > 100000) v = 100000;
      } else if (c == ';') {
        nums.push_back(v < 0 ? 1 : v);
        v = -1;
      } else {
        return;  // private or unknown parameters
      }
    }
    nums.push_back(v < 0 ? 1 : v);
  }
  if (sgrMouse) {
    if ((final == 'M' || final == 'm') && nums.size() == 3)
      MouseReport(nums[0], nums[1], nums[2], final == 'm', true);
    return;
  }
  int mods = nums.size() > 1 ? std::max(0, nums[1] - 1) : 0;
  Push(final == '~' ? TildeKeyCode(nums[0], mods) : LetterKeyCode(final, mods));
}

// One mouse report, in either encoding. Coordinates are 1-based cells.
void TerminalBackend::Impl::MouseReport(int code, int col1, int row1, bool release, bool sgr) {
  int col = std::clamp(col1 - 1, 0, kScreenCols - 1);
  int row = std::clamp(row1 - 1, 0, kScreenRows - 1);
  mouse.x = static_cast<std::uint16_t>(col * 8);
  mouse.y = static_cast<std::uint16_t>(row * 8);
  if (code & (64 | 128)) return;  // the wheel and extra buttons: position only
  int b = code & 3;
  std::uint16_t bit = b == 0 ? 1 : b == 1 ? 4 : b == 2 ? 2 : 0;
  if (code & 32) {  // motion, with the button that is held (3: none)
    if (bit) {
      held |= bit;
    } else {
      held = 0;
    }
    return;
  }
  if (!sgr && b == 3) {  // X10 says only "released"
    held = 0;
    return;
  }
  if (release) {
    held = static_cast<std::uint16_t>(held & ~bit);
  } else {
    held |= bit;
    pressedSince |= bit;
  }
}

// --- the backend

TerminalBackend::TerminalBackend() : impl_(std::make_unique<Impl>()) {}

TerminalBackend::~TerminalBackend() {
  impl_->End();
  if (impl_->screen != nullptr) {
    delscreen(impl_->screen);
    impl_->screen = nullptr;
  }
  if (impl_->ownIn && impl_->inFile != nullptr) std::fclose(impl_->inFile);
}

std::string TerminalBackend::FailureMessage() const {
  return impl_->failure;
}

bool TerminalBackend::BeginFullScreen() {
  return impl_->Begin();
}

void TerminalBackend::EndFullScreen() {
  impl_->End();
}

void TerminalBackend::Present(const Frame& frame, int cursorCol, int cursorRow, CursorShape shape,
                              bool brightBackgrounds) {
  if (!impl_->active) return;
  impl_->Present(frame, cursorCol, cursorRow, shape, brightBackgrounds);
}

bool TerminalBackend::IsColour() {
  impl_->Probe();
  return !impl_->noColor && impl_->termColours >= 8;
}

bool TerminalBackend::KeyWaiting() {
  if (!impl_->active) return false;
  impl_->keysPolledSinceMouse = true;
  if (!impl_->keys.empty()) return true;
  impl_->Pump(kKeyWaitMs);
  return !impl_->keys.empty();
}

int TerminalBackend::ReadKeyCode() {
  if (!impl_->active) {
    // Outside full-screen mode the terminal is a plain stream: a line-mode byte.
    unsigned char byte = 0;
    ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n != 1) return Keys::kEsc;
    return byte == '\n' ? Keys::kEnter : byte;
  }
  while (impl_->keys.empty()) impl_->Pump(250);
  int k = impl_->keys.front();
  impl_->keys.pop_front();
  return k;
}

bool TerminalBackend::MouseReset() {
  impl_->Probe();
  impl_->held = impl_->pressedSince = 0;
  return impl_->termMouse;
}

// The buttons held now and any pressed since the last call, so a click that
// came and went between two polls is still seen once.
MouseState TerminalBackend::MouseStatus() {
  if (impl_->active) impl_->Pump(impl_->keysPolledSinceMouse ? 0 : kMouseOnlyWaitMs);
  impl_->keysPolledSinceMouse = false;
  MouseState m = impl_->mouse;
  m.buttons = impl_->held | impl_->pressedSince;
  impl_->pressedSince = 0;
  return m;
}

TimeOfDay TerminalBackend::Now() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  return {tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ts.tv_nsec / 10000000)};
}

void TerminalBackend::Bell() {
  if (impl_->active) {
    beep();
    return;
  }
  if (isatty(STDOUT_FILENO)) {
    ssize_t ignored = write(STDOUT_FILENO, "\a", 1);
    (void)ignored;
  }
}

}  // namespace Tui
