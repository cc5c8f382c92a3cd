/*
 * Puts a real tmpfs on a directory, or turns a directory read-only once the test has filled it.
 * Mount failures are kept as a reason string for the test to report. In ReadOnlyDir an empty
 * reason is what ready() means, so setting why_ is also how it records failure.
 */
#include "tests/support/scratch_mount.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace LorTest {

namespace {

// Once per process: a mount namespace of our own whose mounts reach nobody else.
bool PrivateNamespace(std::string& why) {
  // The outcome is kept for the whole process: after a failed first try, later mounts fail at once
  // with the same reason.
  static int state = 0;  // 0 not tried, 1 done, -1 failed
  static std::string reason;
  if (state == 0) {
    // Both steps are needed: unshare copies the mount table, but while / is still shared, new
    // mounts would spread back to the original namespace.
    if (::unshare(CLONE_NEWNS) != 0) {
      reason = std::string("unshare(CLONE_NEWNS): ") + std::strerror(errno);
      state = -1;
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      reason = std::string("making / private: ") + std::strerror(errno);
      state = -1;
    } else {
      state = 1;
    }
  }
  why = reason;
  return state == 1;
}

}  // namespace

ScratchMount::ScratchMount(const std::string& dir, std::size_t bytes) : dir_(dir) {
  if (!PrivateNamespace(why_)) return;
  std::string options = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    why_ = "mounting a tmpfs: " + std::string(std::strerror(errno));
    return;
  }
  mounted_ = true;
}

ScratchMount::~ScratchMount() {
  // Detaching takes the mount out of the tree even while a file on it is still open.
  if (mounted_) ::umount2(dir_.c_str(), MNT_DETACH);
}

bool ScratchMount::MakeReadOnly() {
  if (!mounted_) return false;
  if (::mount(nullptr, dir_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
    why_ = "remounting read-only: " + std::string(std::strerror(errno));
    return false;
  }
  return true;
}

ReadOnlyDir::ReadOnlyDir(const std::string& dir) : dir_(dir) {
  std::filesystem::create_directories(dir);
  // Permission bits are enough for an ordinary user, so mount_ stays null and Seal takes the chmod
  // path.
  if (::geteuid() != 0) return;
  mount_ = std::make_unique<ScratchMount>(dir, 1 << 20);
  if (!mount_->ok()) why_ = "running as root, and root ignores permission bits: " + mount_->why();
}

bool ReadOnlyDir::Seal() {
  if (!ready()) return false;
  if (mount_) {
    if (!mount_->MakeReadOnly()) why_ = mount_->why();
    return ready();
  }
  // Only the direct entries are visited; the contents of a subdirectory keep their modes.
  for (const auto& e : std::filesystem::directory_iterator(dir_)) {
    ::chmod(e.path().c_str(), e.is_directory() ? 0555 : 0444);
  }
  ::chmod(dir_.c_str(), 0555);
  return true;
}

}  // namespace LorTest
