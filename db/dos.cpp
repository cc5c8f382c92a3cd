/*
 * Works out where drive C: lies and builds the Host that carries a run's surroundings. FromProcess
 * resolves the executable's real path, copies the arguments and environment, and passes the
 * directory and three variables to ChooseDriveC, whose answer goes into the constructor. After
 * that the environment and argument methods read only the Host's own copies, so a change made
 * through SetEnv shows there and not in the process's environ. GetArguments and
 * FirstArgumentPastTheLine must measure words alike, as the second reports what the first cuts.
 */
#include "db/dos.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace Dos {

// Leaves by exception, so the destructors between here and the catch run, which a call to exit
// would skip.
void EndProgram(int code) {
  throw ProgramExit{code};
}

// Peels the name from the left: drive, directory through the last separator, then the rest at its
// first dot. "c:\doc\read.me" gives "C:", "\doc\", "read" and ".me"; ".profile" gives an empty
// name and the extension ".pro", cut at four.
void SplitFileName(std::string_view name, FileNameParts& parts) {
  parts.drive.Assign("");
  if (name.size() >= 2 && PasFun::IsLetter(static_cast<unsigned char>(name[0])) && name[1] == ':') {
    const char drive[2] = {PasFun::UpperChar(name[0]), ':'};
    parts.drive.Assign(std::string_view(drive, 2));
    name.remove_prefix(2);
  }
  std::size_t lastSeparator = name.find_last_of("\\/");
  std::size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
  parts.directory.Assign(name.substr(0, nameStart));
  std::string_view file = name.substr(nameStart);
  std::size_t dot = file.find('.');
  parts.name.Assign(file.substr(0, dot));
  // substr throws when its start is past the end, so a name without a dot needs this case; the
  // length npos in the line above is harmless.
  parts.extension.Assign(dot == std::string_view::npos ? std::string_view() : file.substr(dot));
}

bool MayWrite(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
  // AT_EACCESS tests the effective user and group, the ones a later open is judged by; plain
  // access would test the real ones.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

namespace {

bool IsAbsolute(const std::string& path) {
  return !path.empty() && path[0] == '/';
}

std::string CurrentDirectory() {
  char buffer[PATH_MAX];
  // getcwd fails when the directory was removed or its path exceeds the buffer; the root then
  // stands in, so callers always get an absolute path.
  return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string("/");
}

// The home directory: HOME when set and absolute, else the password database's.
std::optional<std::string> HomeDirectory(const std::optional<std::string>& home) {
  if (home && IsAbsolute(*home)) return home;
  // The record lives in static storage that a later lookup may overwrite, so the directory is
  // returned as a copy.
  if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir && IsAbsolute(pw->pw_dir)) {
    return std::string(pw->pw_dir);
  }
  return std::nullopt;
}

}  // namespace

DriveCChoice ChooseDriveC(const std::string& programDir, const std::optional<std::string>& lorHome,
                          const std::optional<std::string>& xdgDataHome,
                          const std::optional<std::string>& home) {
  if (lorHome && !lorHome->empty()) {
    std::string dir = IsAbsolute(*lorHome) ? *lorHome : CurrentDirectory() + "/" + *lorHome;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return {dir, DriveCSource::kLorHome};
  }
  // A build tree, a personal install, or root on a system install.
  std::string besideProgram = (programDir == "/" ? std::string() : programDir) + "/lor.ini";
  // A missing lor.ini fails this test just as a read-only one does, so both fall through to the
  // user's own catalogue.
  if (MayWrite(besideProgram)) return {programDir, DriveCSource::kBesideProgram};
  std::string dataHome;
  if (xdgDataHome && IsAbsolute(*xdgDataHome)) {
    dataHome = *xdgDataHome;
  } else if (auto h = HomeDirectory(home)) {
    dataHome = (*h == "/" ? std::string() : *h) + "/.local/share";
  } else {
    return {programDir, DriveCSource::kBesideProgram};
  }
  while (dataHome.size() > 1 && dataHome.back() == '/') dataHome.pop_back();
  // The loop above leaves a lone "/" alone; emptying it here gives "/lor" rather than "//lor".
  return {(dataHome == "/" ? std::string() : dataHome) + "/lor", DriveCSource::kUserCatalogue};
}

// Members are initialized in declaration order, so driveC_ copies the parameter before programDir_
// moves from it. Declaring programDir_ first would leave driveC_ empty.
Host::Host(std::string driveC, std::string exeName, std::vector<std::string> args,
           std::map<std::string, std::string> env)
    : driveC_(driveC),
      programDir_(std::move(driveC)),
      exeName_(std::move(exeName)),
      args_(std::move(args)),
      env_(env.begin(), env.end()) {}

Host::Host(std::string driveC, std::string programDir, std::string exeName,
           std::vector<std::string> args, std::map<std::string, std::string> env,
           DriveCSource source)
    : driveC_(std::move(driveC)),
      programDir_(std::move(programDir)),
      exeName_(std::move(exeName)),
      source_(source),
      args_(std::move(args)),
      env_(env.begin(), env.end()) {}

Host Host::FromProcess(int argc, char** argv) {
  // The executable's real directory, whatever link started it.
  std::string exe;
  char buffer[PATH_MAX];
  if (::realpath("/proc/self/exe", buffer)) {
    exe = buffer;
  } else if (argc > 0 && ::realpath(argv[0], buffer)) {
    // A name without a slash is resolved against the current directory here, not along PATH.
    exe = buffer;
  } else {
    exe = argc > 0 ? argv[0] : "lor19";
  }
  std::size_t slash = exe.rfind('/');
  // "/usr/bin/lor19" gives "/usr/bin", "/lor19" gives "/", and a bare "lor19" gives ".", so the
  // directory is never empty.
  std::string programDir = slash == std::string::npos ? std::string(".")
                           : slash == 0               ? std::string("/")
                                                      : exe.substr(0, slash);
  std::string exeName = slash == std::string::npos ? exe : exe.substr(slash + 1);

  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

  std::map<std::string, std::string> env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    std::size_t eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    // Splitting at the first "=" keeps later ones in the value; of a name listed twice, emplace
    // keeps the first.
    env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  auto value = [&env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
  // This must come before the return, which moves programDir and env away.
  DriveCChoice choice =
      ChooseDriveC(programDir, value("LOR_HOME"), value("XDG_DATA_HOME"), value("HOME"));
  return Host(std::move(choice.directory), std::move(programDir), std::move(exeName),
              std::move(args), std::move(env), choice.source);
}

std::optional<std::string> Host::Env(std::string_view name) const {
  auto it = env_.find(name);
  if (it == env_.end()) return std::nullopt;
  return it->second;
}

// The arguments " read ", "" and "my file" give "read", one blank, then "my" and "file" joined by
// kWordBlank.
void Host::GetArguments(PasFun::Str<128>& line) const {
  // The host hands over words, not a command tail: joining them with single
  // blanks gives the tail that DOS would have passed, and a blank the shell
  // kept inside an argument stays inside its word.
  std::string tail;
  for (const auto& arg : args_) {
    std::string text = DosText(arg);
    const std::size_t from = text.find_first_not_of(PasFun::kBlank);
    if (from == std::string::npos) continue;
    const std::size_t to = text.find_last_not_of(PasFun::kBlank);
    if (!tail.empty()) tail += ' ';
    tail += ArgumentWord(std::string_view(text).substr(from, to - from + 1));
  }
  line.Assign(tail);
}

std::optional<std::string> Host::FirstArgumentPastTheLine() const {
  std::size_t length = 0;
  for (const auto& arg : args_) {
    std::string text = DosText(arg);
    const std::size_t from = text.find_first_not_of(PasFun::kBlank);
    if (from == std::string::npos) continue;
    const std::size_t to = text.find_last_not_of(PasFun::kBlank);
    // Adds up the line as GetArguments builds it, with one blank before each word but the first.
    // Words of 100 and 27 characters come to 100 + 1 + 27 = 128 and still fit; one more word of
    // any length is returned.
    length += (length == 0 ? 0 : 1) + (to - from + 1);
    if (length > PasFun::Str<128>::capacity) return arg;
  }
  return std::nullopt;
}

std::string Host::TemporaryDirectory() const {
  auto dir = Env("TMPDIR");
  if (dir && !dir->empty()) return *dir;
  return "/tmp";
}

}  // namespace Dos
