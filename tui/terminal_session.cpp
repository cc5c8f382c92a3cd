// The terminal backend's session: what terminfo says before curses starts,
// entering and leaving full-screen mode, the terminal's modes, and the signals
// (a fatal one puts the terminal back; Ctrl+Z gives the shell a plain
// terminal; a resize and the return from a stop wake the input wait).
//
// ncurses draws into a memory file, not onto the terminal: every frame then
// leaves in one write (tui/terminal_output.cpp). So ncurses never sees the
// terminal itself, and the terminal's modes are set here.
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "tui/terminal_impl.h"

namespace Tui {

namespace {

// How long a lone ESC waits for the rest of a key (an ESCDELAY variable, in
// milliseconds, wins), and how long the rest of a sequence may take.
constexpr int kEscDelayMs = 25;
constexpr int kSequenceMs = 30;

// Any-motion mouse tracking with SGR reports (X10 when the terminal lacks 1006).
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1003h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1003l\x1b[?1002l\x1b[?1000l";
// Asks whether the terminal knows synchronized updates (DECRQM of mode 2026).
constexpr const char* kSyncQuery = "\x1b[?2026$p";

// --- what the signal handlers share with the rest
//
// A fatal signal can come in the middle of an ncurses call, so the handler
// does not call into ncurses: it writes the prepared reset sequence and puts
// back the terminal modes saved before full-screen mode, then lets the signal
// take its course under the handler that was there before.

struct SavedModes {
  int fd = -1;
  struct termios shell;    // the modes to give back
  struct termios program;  // the modes full-screen mode runs in
};

struct SignalState {
  volatile std::sig_atomic_t active = 0;
  char reset[512];
  std::size_t resetLen = 0;
  // What puts the screen back after a stop (Ctrl+Z, then fg).
  char resume[512];
  std::size_t resumeLen = 0;
  int outFd = -1;
  SavedModes ttys[2];  // the keyboard's terminal, and the screen's when it is another
  int ttyCount = 0;
  struct sigaction previous[NSIG];
  bool handlersInstalled = false;
  volatile std::sig_atomic_t resumed = 0;
  volatile std::sig_atomic_t resized = 0;
  int pipe[2] = {-1, -1};
};

SignalState gSignals;
TerminalBackend::Impl* gLive = nullptr;

constexpr int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                 SIGSEGV, SIGBUS,  SIGFPE, SIGILL};

void Wake() {
  if (gSignals.pipe[1] < 0) return;
  ssize_t ignored = write(gSignals.pipe[1], "", 1);
  (void)ignored;
}

void SetModes(bool program) {
  for (int i = 0; i < gSignals.ttyCount; ++i) {
    const SavedModes& t = gSignals.ttys[i];
    tcsetattr(t.fd, TCSADRAIN, program ? &t.program : &t.shell);
  }
}

void ShellModes() {
  WriteToTerminal(gSignals.reset, gSignals.resetLen);
  SetModes(false);
}

void RestoreTerminalNow() {
  if (!gSignals.active) return;
  gSignals.active = 0;
  ShellModes();
}

// Ctrl+Z: give the shell a plain terminal while stopped (no mouse reports,
// the normal screen, its own modes), and take the full screen back on fg.
void OnStop(int) {
  int savedErrno = errno;
  bool wasActive = gSignals.active != 0;
  if (wasActive) ShellModes();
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
  if (wasActive && gSignals.active) {
    SetModes(true);
    WriteToTerminal(gSignals.resume, gSignals.resumeLen);
    gSignals.resumed = 1;
    Wake();
  }
  errno = savedErrno;
}

void OnResize(int) {
  int savedErrno = errno;
  gSignals.resized = 1;
  Wake();
  errno = savedErrno;
}

void OnFatalSignal(int sig, siginfo_t* info, void*) {
  int savedErrno = errno;
  RestoreTerminalNow();
  sigaction(sig, &gSignals.previous[sig], nullptr);
  errno = savedErrno;
  bool fault = (sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL) && info &&
               info->si_code > 0;
  // A real fault happens again on return, now under the previous handler;
  // a sent signal is sent again (it is delivered once this handler returns).
  if (!fault) raise(sig);
}

// Our handlers go in before ncurses starts, so it installs none of its own.
void InstallSignalHandlers() {
  if (gSignals.handlersInstalled) return;
  gSignals.handlersInstalled = true;
  if (pipe2(gSignals.pipe, O_CLOEXEC | O_NONBLOCK) != 0) gSignals.pipe[0] = gSignals.pipe[1] = -1;
  for (int sig : kFatalSignals) {
    struct sigaction previous;
    if (sigaction(sig, nullptr, &previous) != 0) continue;
    if (!(previous.sa_flags & SA_SIGINFO) && previous.sa_handler == SIG_IGN) continue;
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = OnFatalSignal;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    gSignals.previous[sig] = previous;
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
  // SA_RESTART: a resize in the middle of a file read must not fail the read.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = OnResize;
  sa.sa_flags = SA_RESTART;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
}

// The modes of full-screen mode, as curses' cbreak, noecho and nonl set them:
// keys one at a time and unechoed, CR not turned into LF on input, LF not into
// CR LF on output, and no flush of typed keys on an interrupt.
struct termios ProgramModes(struct termios m, bool eightBit) {
  m.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
  m.c_lflag |= ISIG | NOFLSH;
  m.c_iflag &= static_cast<tcflag_t>(~ICRNL);
  m.c_oflag &= static_cast<tcflag_t>(~ONLCR);
  if (eightBit) {
    m.c_cflag = (m.c_cflag & static_cast<tcflag_t>(~CSIZE)) | CS8;
    m.c_iflag &= static_cast<tcflag_t>(~ISTRIP);
  }
  m.c_cc[VMIN] = 1;
  m.c_cc[VTIME] = 0;
  return m;
}

// Keeps the shell's modes of the keyboard's terminal and, when the screen is
// another terminal, of that one too, to give back at the end.
void SaveShellModes(int inFd, int outFd, bool eightBit) {
  gSignals.ttyCount = 0;
  struct stat in {
  }, out{};
  bool sameTerminal = fstat(inFd, &in) == 0 && fstat(outFd, &out) == 0 && in.st_rdev == out.st_rdev;
  for (int fd : {inFd, outFd}) {
    if (fd == outFd && sameTerminal) break;
    SavedModes& t = gSignals.ttys[gSignals.ttyCount];
    if (tcgetattr(fd, &t.shell) != 0) continue;
    t.fd = fd;
    t.program = ProgramModes(t.shell, eightBit);
    ++gSignals.ttyCount;
  }
}

void AppendCap(std::string& out, const char* cap) {
  const char* s = Capability(cap);
  if (s == nullptr) return;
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

void Keep(const std::string& text, char* buffer, std::size_t size, std::size_t& len) {
  len = std::min(text.size(), size);
  std::memcpy(buffer, text.data(), len);
}

// The file ncurses draws into: memory, or an unnamed temporary file.
FILE* OpenDrawingFile() {
  int fd = memfd_create("lor-screen", MFD_CLOEXEC);
  FILE* f = fd >= 0 ? fdopen(fd, "w+") : std::tmpfile();
  if (f == nullptr) {
    if (fd >= 0) close(fd);
    return nullptr;
  }
  fcntl(fileno(f), F_SETFD, FD_CLOEXEC);
  std::setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

// Sets a variable for the length of one call and puts back what was there.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    const char* before = std::getenv(name);
    had_ = before != nullptr;
    if (had_) before_ = before;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (had_) {
      setenv(name_, before_.c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  bool had_ = false;
  std::string before_;
};

}  // namespace

const char* Capability(const char* name) {
  char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<char*>(-1) || *s == '\0') return nullptr;
  return s;
}

void WriteToTerminal(const char* text, std::size_t len) {
  while (gSignals.outFd >= 0 && len > 0) {
    ssize_t n = write(gSignals.outFd, text, len);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {
      struct pollfd p {
        gSignals.outFd, POLLOUT, 0
      };
      poll(&p, 1, 100);
      continue;
    }
    if (n <= 0) return;
    text += n;
    len -= static_cast<std::size_t>(n);
  }
}

void EndOnHangUp() {
  RestoreTerminalNow();
  std::signal(SIGHUP, SIG_DFL);
  sigset_t hup;
  sigemptyset(&hup);
  sigaddset(&hup, SIGHUP);
  sigprocmask(SIG_UNBLOCK, &hup, nullptr);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

bool TakeResized() {
  if (!gSignals.resized) return false;
  gSignals.resized = 0;
  return true;
}

bool TakeResumed() {
  if (!gSignals.resumed) return false;
  gSignals.resumed = 0;
  return true;
}

int SignalPipe() {
  return gSignals.pipe[0];
}

void DrainSignalPipe() {
  char buf[64];
  while (gSignals.pipe[0] >= 0 && read(gSignals.pipe[0], buf, sizeof buf) > 0) {
  }
}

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
  if (Capability("cup") == nullptr || tigetflag(const_cast<char*>("hc")) > 0) {
    probeFailure = "the terminal type \"" + termName + "\" cannot place the cursor (TERM)";
  }
  termColours = tigetnum(const_cast<char*>("colors"));
  int pairs = tigetnum(const_cast<char*>("pairs"));
  if (pairs <= 0) termColours = 0;
  bool hasKmous = Capability("kmous") != nullptr;
  std::string_view t = termName;
  xtermLike = t.starts_with("xterm") || t.starts_with("screen") || t.starts_with("tmux") ||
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
    SaveShellModes(source.fd, gSignals.outFd, !utf8);
    set_term(screen);
    Raw(GoLive());
    Repaint();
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
    inFile = std::fopen("/dev/tty", "re");
    if (inFile == nullptr) {
      failure = "there is no terminal to read the keyboard from";
      return false;
    }
    ownIn = true;
  }
  drawing = OpenDrawingFile();
  if (drawing == nullptr) {
    failure = "there is no memory to draw the screen in";
    if (ownIn) std::fclose(inFile);
    inFile = nullptr;
    ownIn = false;
    return false;
  }
  if (!StartCurses()) {
    failure = "the terminal \"" + termName + "\" cannot be used full-screen";
    if (ownIn) std::fclose(inFile);
    inFile = nullptr;
    ownIn = false;
    std::fclose(drawing);
    drawing = nullptr;
    return false;
  }
  SetUpInput();

  std::string reset = kMouseOff;
  AppendCap(reset, "sgr0");
  AppendCap(reset, "cnorm");
  AppendCap(reset, "Se");
  AppendCap(reset, "rmkx");
  AppendCap(reset, "rmcup");
  Keep(reset, gSignals.reset, sizeof gSignals.reset, gSignals.resetLen);
  std::string resume;
  AppendCap(resume, "smcup");
  AppendCap(resume, "smkx");
  if (termMouse) resume += kMouseOn;
  Keep(resume, gSignals.resume, sizeof gSignals.resume, gSignals.resumeLen);

  // Synchronized updates where the description names them; elsewhere only
  // once the terminal says it knows them (UseSyncAnswer).
  if (const char* sync = Capability("Sync")) {
    syncBegin = tiparm(sync, 1);
    syncEnd = tiparm(sync, 2);
    syncUpdates = true;
  }

  // The query goes out with the first frame, too.
  std::string modes = GoLive();
  if (xtermLike && !syncUpdates) modes += kSyncQuery;
  Raw(modes);
  return true;
}

std::string TerminalBackend::Impl::GoLive() {
  SetModes(true);
  lastValid = false;
  cursorVisibility = -1;
  active = true;
  gSignals.active = 1;
  gLive = this;
  // The size could change while the screen was being set up, or while another
  // program had it.
  CheckSize();
  std::string modes;
  AppendCap(modes, "smkx");
  if (termMouse) modes += kMouseOn;
  return modes;
}

// newterm over the drawing file, with the terminal's own size: ncurses cannot
// ask the file for it, so it is told through LINES and COLUMNS for this call.
bool TerminalBackend::Impl::StartCurses() {
  // Glyphs need a UTF-8 character type; only the character type is changed.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  for (int i = 0; i < 256; ++i)
    wideOk[i] = utf8 && wcwidth(static_cast<wchar_t>(kCp437ToUnicode[i])) == 1;

  source.fd = fileno(inFile);
  gSignals.outFd = STDOUT_FILENO;
  SaveShellModes(source.fd, gSignals.outFd, !utf8);
  InstallSignalHandlers();
  static bool atexitDone = false;
  if (!atexitDone) {
    atexitDone = true;
    std::atexit([] {
      if (gLive != nullptr) gLive->End();
    });
  }

  struct winsize ws {};
  if (ioctl(gSignals.outFd, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
    ws.ws_row = kScreenRows;
    ws.ws_col = kScreenCols;
  }
  {
    ScopedVariable lines("LINES", std::to_string(ws.ws_row));
    ScopedVariable columns("COLUMNS", std::to_string(ws.ws_col));
    screen = newterm(termName.c_str(), drawing, inFile);
  }
  if (screen == nullptr) return false;
  set_term(screen);
  nonl();  // ncurses moves the cursor by LF only when it knows LF does not return it
  if (!utf8) meta(stdscr, TRUE);
  typeahead(-1);  // finish every update even with keys waiting

  colourMode = 0;
  if (!noColor && termColours >= 8 && has_colors()) {
    start_color();
    colourMode = COLORS >= 16 ? 16 : 8;
    fixedPairs = colourMode == 16 && COLOR_PAIRS > 256;
  }
  werase(stdscr);
  return true;
}

// The decoder, told the key strings of the terminal's description.
void TerminalBackend::Impl::SetUpInput() {
  InputDecoder::Settings settings;
  settings.utf8 = utf8;
  settings.escDelayMs = kEscDelayMs;
  if (const char* delay = std::getenv("ESCDELAY")) {
    char* end = nullptr;
    long ms = std::strtol(delay, &end, 10);
    if (end != delay && *end == '\0' && ms >= 0 && ms <= 10000)
      settings.escDelayMs = static_cast<int>(ms);
  }
  settings.sequenceMs = std::max(kSequenceMs, settings.escDelayMs);
  for (const std::string& name : KeyCapabilityNames()) {
    const char* s = Capability(name.c_str());
    // Single bytes (Backspace, Enter) read the same without the table.
    if (s == nullptr || s[0] != '\x1b' || s[1] == '\0') continue;
    settings.namedKeys.push_back({s, KeyCodeOfCapability(name)});
  }
  decoder = InputDecoder(std::move(settings));
}

void TerminalBackend::Impl::End() {
  if (!active) return;
  std::string modes;
  if (termMouse) modes += kMouseOff;
  Raw(modes);
  ResetCursorStyle();
  modes.clear();
  AppendCap(modes, "rmkx");
  Raw(modes);
  curs_set(1);
  endwin();
  Deliver();
  SetModes(false);
  active = false;
  gSignals.active = 0;
  if (gLive == this) gLive = nullptr;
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
  if (impl_->drawing != nullptr) std::fclose(impl_->drawing);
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

bool TerminalBackend::IsColour() {
  impl_->Probe();
  return !impl_->noColor && impl_->termColours >= 8;
}

}  // namespace Tui
