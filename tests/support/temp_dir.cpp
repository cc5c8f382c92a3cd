/*
 * Makes a uniquely named directory under the system's temporary path, resolves relative names
 * against it for reading and writing, and deletes the tree on destruction.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace LorTest {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "lortest-XXXXXX").string();
  // mkdtemp creates the directory and replaces the X's inside tmpl itself, so tmpl holds the real
  // name afterwards.
  if (!::mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  path_ = tmpl;
}

TempDir::~TempDir() {
  std::error_code ec;
  // Tests may leave read-only directories behind; give the owner access back first.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    // Runs before increment descends into this entry, so a directory that was locked can be opened
    // by then.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(std::string_view relative) const {
  return path_ + "/" + std::string(relative);
}

std::string TempDir::Write(std::string_view relative, std::string_view content) const {
  fs::path p = fs::path(path_) / std::string(relative);
  fs::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  return p.string();
}

// A file that cannot be opened reads as "", the same as an empty one; Exists tells them apart.
std::string TempDir::Read(std::string_view relative) const {
  std::ifstream in(fs::path(path_) / std::string(relative), std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool TempDir::Exists(std::string_view relative) const {
  return fs::exists(fs::path(path_) / std::string(relative));
}

}  // namespace LorTest
