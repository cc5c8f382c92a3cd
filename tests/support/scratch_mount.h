// A small file system of its own for a test: a tmpfs mounted in a mount
// namespace private to the test process, so a test can make a medium full or
// read-only for real. Needs the right to mount (root in a container that allows
// it); when it is missing, why() says so and the test skips.
#pragma once

#include <cstddef>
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
  // Makes the mounted file system read-only; FALSE (and why()) on failure.
  bool MakeReadOnly();

 private:
  std::string dir_;
  bool mounted_ = false;
  std::string why_;
};

}  // namespace LorTest
