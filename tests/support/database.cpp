/*
 * Builds and takes apart database files by hand: a four-byte count, low byte first, then records
 * of 122 bytes each. WriteDatabase stores what PackDatabase lays out, and ReadDatabase reverses
 * it. Records are copied as raw memory in both directions, so the entry struct's layout is the
 * file's layout. RunLorPack shares none of this and takes its output from a Python process.
 */
#include "tests/support/database.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace LorTest {

LorLib::Entry MakeEntry(std::string_view name, std::string_view description, std::string_view file,
                        std::uint16_t type) {
  LorLib::Entry e;
  e.name.Assign(name);
  e.description.Assign(description);
  e.file.Assign(file);
  e.SetType(type);
  return e;
}

std::string PackDatabase(const std::vector<LorLib::Entry>& entries) {
  std::string bytes;
  auto n = static_cast<std::uint32_t>(entries.size());
  // Shifting fixes the byte order whatever the host uses: 300 entries give 2C 01 00 00.
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
  for (const auto& e : entries) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  return bytes;
}

void WriteDatabase(const std::string& hostPath, const std::vector<LorLib::Entry>& entries) {
  std::filesystem::path p(hostPath);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  std::string bytes = PackDatabase(entries);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

DatabaseFile ReadDatabase(const std::string& hostPath) {
  DatabaseFile db;
  std::ifstream in(hostPath, std::ios::binary);
  if (!in) return db;
  db.exists = true;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  db.size = bytes.size();
  // A file too short for a count still reports exists and its size, with count 0.
  if (bytes.size() < 4) return db;
  // Going through unsigned char matters: a byte of 0x80 or more could otherwise sign-extend and
  // set all the higher bits of the count.
  for (int i = 0; i < 4; ++i)
    db.count |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  for (std::uint32_t i = 0; i < db.count; ++i) {
    // Record 0 starts at 4, record 1 at 126, record 2 at 248. The first record cut off by the end
    // of the file stops the loop, so count may be larger than the number of entries returned.
    std::size_t at = 4 + std::size_t{122} * i;
    if (at + 122 > bytes.size()) break;
    LorLib::Entry e;
    std::memcpy(&e, bytes.data() + at, sizeof e);
    db.entries.push_back(e);
  }
  return db;
}

namespace {

std::string ShellQuoted(const std::string& word) {
  std::string q = "'";
  // A single quote cannot appear inside single quotes, so it closes them, adds an escaped quote
  // and reopens them: it's becomes 'it'\''s'.
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

std::string RunLorPack(const std::vector<std::string>& words, const std::string& input, bool& ok) {
  ok = false;
  char inputName[] = "/tmp/lorpack-in-XXXXXX";
  // mkstemp writes the real name into inputName, which the redirection and the removal below rely
  // on.
  int fd = ::mkstemp(inputName);
  if (fd < 0) return {};
  std::FILE* in = ::fdopen(fd, "wb");
  std::fwrite(input.data(), 1, input.size(), in);
  std::fclose(in);

  std::string command =
      "python3 " + ShellQuoted(std::string(LOR_SOURCE_DIR) + "/tests/support/lor_pack.py");
  for (const auto& w : words) command += " " + ShellQuoted(w);
  command += " < " + ShellQuoted(inputName);
  std::string output;
  if (std::FILE* p = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) output.append(buffer, n);
    // pclose gives the shell's wait status, which is zero only for a normal exit with code 0.
    ok = ::pclose(p) == 0;
  }
  std::remove(inputName);
  return output;
}

std::vector<std::string> NamesOf(const std::vector<LorLib::Entry>& entries) {
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name.ToString());
  return names;
}

}  // namespace LorTest
