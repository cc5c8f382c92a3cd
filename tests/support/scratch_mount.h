// A small file system of its own for a test: a tmpfs mounted in a mount
// namespace private to the test process, so a test can make a medium full or
// read-only for real. Needs the right to mount (root in a container that allows
// it); when it is missing, why() says so and the test skips.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

namespace LorTest {

class ScratchMount {
 public:
  // Mounts a tmpfs of the given size (rounded up to whole pages) on dir,
  // which must exist.
  ScratchMount(const std::string& dir, std::size_t bytes);
  ~ScratchMount();
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;

  bool ok() const { return mounted_; }
  const std::string& why() const { return why_; }
  // Makes the mounted file system read-only; false (and why()) on failure.
  bool MakeReadOnly();

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

// A directory made read-only for real, after the test has filled it. An
// ordinary user gets permission bits (0555 on the directory, 0444 on its
// files); root ignores those, so for root the directory is a tmpfs of its own,
// remounted read-only by Seal().
class ReadOnlyDir {
 public:
  explicit ReadOnlyDir(const std::string& dir);  // creates dir
  // false when it cannot be made read-only on this host; why() says why.
  bool ready() const { return why_.empty(); }
  bool Seal();
  const std::string& why() const { return why_; }

 private:
  std::string dir_;
  std::string why_;
  std::unique_ptr<ScratchMount> mount_;
};

// A test fixture on Base whose drive C: (the TempDir member kDrive of Base)
// holds "small", a medium of one page (4096 bytes) that fills up. Where no
// mount can be made the test skips.
template <class Base, auto kDrive>
class FullMediumOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    const std::string small = (this->*kDrive) / "small";
    std::filesystem::create_directories(small);
    mount = std::make_unique<ScratchMount>(small, 4096);
    if (!mount->ok()) GTEST_SKIP() << "a full medium needs a mount: " << mount->why();
  }
  std::unique_ptr<ScratchMount> mount;
};

}  // namespace LorTest
