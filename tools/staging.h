// A staging directory for the catalogue tools: made fresh inside a directory,
// and removed with whatever is left in it when it goes out of scope.
#pragma once

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

namespace LorTools {

class Staging {
 public:
  explicit Staging(const std::string& dir) {
    std::string pattern = dir + "/.lorcat-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) != nullptr) {
      path_ = buf.data();
    } else {
      failure_ = "lorcat: cannot make a staging directory in " + dir + ": " + std::strerror(errno);
    }
  }
  ~Staging() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  // True when the directory was made; else the reason goes to standard error.
  bool Made() const {
    if (path_.empty()) std::cerr << failure_ << "\n";
    return !path_.empty();
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string failure_;
};

}  // namespace LorTools
