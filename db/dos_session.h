// Private directories on a machine other users share: where one may be made,
// a directory held by its descriptor from the moment it is made (everything
// in it created, read and removed relative to that descriptor, never through
// a link), the run record that ties a hand-off to the batch file lor19 wrote,
// and the pause after a program, so its output can be read.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Dos {

// Which host file or directory: the same device and inode is the same one.
struct Identity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  friend bool operator==(const Identity&, const Identity&) = default;
};

// Why a directory is no place to make a private directory in, or "" when it
// is one: it must be a directory owned by this user or root that no one else
// may write, or a sticky one owned by root (as /tmp is), where no one else
// may rename or remove what this user made. Links are followed.
std::string UnsafeBaseReason(const std::string& directory);

// A place to try: the directory and how it is named in a message ("TEMP").
struct BaseChoice {
  std::string directory;
  std::string label;
};

// A directory of this user's own, mode 0700, made by mkdtemp and held by its
// descriptor from then on. Removed with everything in it when it goes.
class PrivateDirectory {
 public:
  // Made in the first of the choices that is safe (UnsafeBaseReason) and
  // where the directory's path stays within maxPath characters and holds no
  // blank. Each choice passed over is one line to note ("... ; making it in
  // NEXT"); nothing when none qualifies (the notes said why).
  static std::optional<PrivateDirectory> Make(const std::vector<BaseChoice>& choices,
                                              std::size_t maxPath,
                                              const std::function<void(const std::string&)>& note);

  PrivateDirectory(PrivateDirectory&& other) noexcept;
  PrivateDirectory& operator=(PrivateDirectory&& other) = delete;
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  ~PrivateDirectory();

  const std::string& Path() const { return path_; }
  int Descriptor() const { return fd_; }
  Identity Id() const { return id_; }
  // true while the path still names the directory held (no one has renamed
  // it away and put another in its place).
  bool StillNamed() const;
  // Removes everything in it through the descriptor, then the directory
  // itself when its path still names it. Nothing else is ever removed.
  void Remove();

 private:
  PrivateDirectory(std::string path, int fd, Identity id)
      : path_(std::move(path)), fd_(fd), id_(id) {}
  std::string path_;
  int fd_ = -1;
  Identity id_;
};

// Removes everything in the directory open at dirFd, walking by descriptors:
// a link is removed, never followed, and a directory that becomes a link
// meanwhile is not entered.
void RemoveContentsAt(int dirFd);

// The identity of the directory or file at path (links followed), or nothing.
std::optional<Identity> IdentityOf(const std::string& path);
// "DEVICE:INODE", as the identity travels in the environment, and back.
std::string IdentityText(const Identity& id);
std::optional<Identity> ParseIdentity(std::string_view text);

// The variable through which lor tells lor19 which directory it made for the
// session: lor19 hands off only into that very directory.
inline constexpr const char* kSessionVariable = "LOR_SESSION_DIR";

// What the command of a hand-off is: a Program entry (its output is kept on
// the terminal until the user returns), or a viewer or editor.
enum class CommandKind : std::uint8_t { kViewer, kProgram };

// The run record lor19 writes beside the batch file (kRunFileName): the
// identity of the batch file it wrote, and the kind of its command. Two text
// lines: "lor.bat DEVICE INODE" and "kind program" (or "kind viewer"); a third,
// "find WORD", when the page was found by a word of its text, which the
// command gets as LOR_FIND (the batch file keeps its two lines).
struct RunRecord {
  Identity batch;
  CommandKind kind = CommandKind::kViewer;
  std::optional<std::string> find;
};
inline constexpr const char* kRunFileName = "lor.run";
inline constexpr const char* kBatchFileName = "lor.bat";
std::vector<std::string> RunRecordLines(const RunRecord& record);
std::optional<RunRecord> ParseRunRecord(std::string_view text);

// Opens name in the directory at dirFd for reading, never through a link and
// without waiting on a FIFO: only a regular file of this user that no one
// else may write. -1 otherwise; identity, when given, gets the file's.
int OpenPrivateAt(int dirFd, const char* name, Identity* identity = nullptr);
// Up to limit bytes of a descriptor; nothing when a read fails.
std::optional<std::string> ReadAll(int fd, std::size_t limit);

// After a program ran on the terminal: "Press Enter to return to Lor", then
// waits for Enter or a mouse click. Does nothing when standard input or
// output is not a terminal, and returns when the terminal goes away, or
// when a signal has come for which stopped (when given) says true. A stop
// signal (SIGINT, SIGQUIT, SIGHUP, SIGTERM) ends the wait too: the terminal
// is put back as it was and the signal raised again, for the program's own
// handling of it.
inline constexpr std::string_view kReturnPrompt = "Press Enter to return to Lor";
void WaitForReturn(const std::function<bool()>& stopped = {});

}  // namespace Dos
